// POSIX form of MappedInput: mmap for regular files, a read for the rest.
#include "platform/mapped_input.h"

#include <cstdlib>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

MappedInput::~MappedInput() {
    if (gemappt) {
        munmap(daten, static_cast<size_t>(laenge));
    } else {
        std::free(daten);
    }
}

int MappedInput::open(FILE* f, bool wahlfrei) {
    int fd = fileno(f);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        size_t n = static_cast<size_t>(st.st_size);
        void* m = mmap(nullptr, n, PROT_READ, MAP_PRIVATE | (wahlfrei ? MAP_POPULATE : 0), fd, 0);
        if (m != MAP_FAILED) {
            daten = static_cast<char*>(m);
            laenge = st.st_size;
            gemappt = true;
            if (!wahlfrei) madvise(m, n, MADV_SEQUENTIAL);
            return 0;
        }
    }
    // Not a plain file (or it would not map): read it through the stream, in
    // steps that double, so a pipe of unknown length costs no second pass.
    fseeko(f, 0, SEEK_SET);
    size_t kap = 1 << 16, n = 0;
    for (;;) {
        if (!daten || n == kap) {
            if (daten) kap *= 2;
            char* neu = static_cast<char*>(std::realloc(daten, kap + 1));
            if (!neu) {
                laenge = static_cast<int64_t>(n);
                return 1;
            }
            daten = neu;
        }
        size_t got = std::fread(daten + n, 1, kap - n, f);
        n += got;
        if (got == 0 || n < kap) {
            if (std::ferror(f)) return 2;
            if (std::feof(f)) break;
        }
    }
    laenge = static_cast<int64_t>(n);
    daten[n] = 0;
    return 0;
}
