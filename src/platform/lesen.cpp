// POSIX form of the input layer: mmap for regular files, read(2) for
// descriptors, fstat for what is left of a file.
#include "platform/lesen.h"

#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

bool abbilden(FILE* f, bool wahlfrei, Abbild& a) {
    // Cleared first, so every false return leaves a empty and freigeben on it does nothing.
    a = Abbild{};
    const int fd = fileno(f);
    struct stat st {};
    // An empty file is refused because mmap rejects a length of zero.
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return false;
    const size_t n = static_cast<size_t>(st.st_size);
    void* m = mmap(nullptr, n, PROT_READ, MAP_PRIVATE | (wahlfrei ? MAP_POPULATE : 0), fd, 0);
    if (m == MAP_FAILED) return false;
    // Only a hint, so a failure still leaves the mapping usable and is not checked.
    if (!wahlfrei) madvise(m, n, MADV_SEQUENTIAL);
    a.daten = static_cast<const char*>(m);
    a.laenge = st.st_size;
    return true;
}

void freigeben(Abbild& a) {
    if (a.daten) munmap(const_cast<char*>(a.daten), static_cast<size_t>(a.laenge));
    a = Abbild{};
}

int64_t regulaer_rest(FILE* f) {
    struct stat st {};
    if (!f || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const off_t pos = ftello(f);
    // A position past the end, left by a seek beyond it, gives -1 rather than a negative rest.
    if (pos < 0 || pos > st.st_size) return -1;
    return static_cast<int64_t>(st.st_size - pos);
}

int64_t regulaer_rest(int fd) {
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const off_t pos = lseek(fd, 0, SEEK_CUR);
    if (pos < 0 || pos > st.st_size) return -1;
    return static_cast<int64_t>(st.st_size - pos);
}

int64_t deskriptor_lesen(int fd, char* ziel, size_t n) {
    ssize_t r;
    do {
        // A signal that interrupts the read gives EINTR, so the read is repeated and the caller
        // sees only a count, 0 or a real error.
        r = ::read(fd, ziel, n);
    } while (r < 0 && errno == EINTR);
    return static_cast<int64_t>(r);
}
