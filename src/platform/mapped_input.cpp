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
    // Not a plain file (or it would not map): read it through the stream into
    // one allocation of the known size, or one that doubles for a pipe.
    fseeko(f, 0, SEEK_SET);
    const bool bekannt = S_ISREG(st.st_mode) && st.st_size > 0;
    size_t kap = bekannt ? static_cast<size_t>(st.st_size) : size_t(1) << 16, n = 0;
    auto wachsen = [&](size_t neu_kap) {
        char* neu = static_cast<char*>(std::realloc(daten, neu_kap + 1));
        if (!neu) return false;
        daten = neu;
        kap = neu_kap;
        return true;
    };
    if (!wachsen(kap)) {
        laenge = bekannt ? st.st_size : 0;
        return 1;
    }
    for (;;) {
        n += std::fread(daten + n, 1, kap - n, f);
        if (n < kap) {
            if (std::ferror(f)) return 2;
            if (std::feof(f)) break;
            continue;
        }
        // Full: more room only when the input goes on.
        int c = std::fgetc(f);
        if (c == EOF) {
            if (std::ferror(f)) return 2;
            break;
        }
        if (!wachsen(kap * 2)) {
            laenge = static_cast<int64_t>(n);
            return 1;
        }
        daten[n++] = static_cast<char>(c);
    }
    laenge = static_cast<int64_t>(n);
    daten[n] = 0;
    return 0;
}
