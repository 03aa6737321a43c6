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

int MappedInput::open(FILE* f) {
    int fd = fileno(f);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        void* m = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (m != MAP_FAILED) {
            daten = static_cast<char*>(m);
            laenge = st.st_size;
            gemappt = true;
            madvise(m, static_cast<size_t>(laenge), MADV_SEQUENTIAL);
            return 0;
        }
    }
    if (fseeko(f, 0, SEEK_END) != 0) return 1;
    off_t n = ftello(f);
    if (n < 0 || fseeko(f, 0, SEEK_SET) != 0) return 1;
    laenge = n;
    daten = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (!daten) return 1;
    laenge = static_cast<int64_t>(std::fread(daten, 1, static_cast<size_t>(n), f));
    daten[laenge] = 0;
    return 0;
}
