// The machine's physical memory, asked of the platform once, and blocks for
// large tables.
#include "platform/speicher.h"

#if defined(_WIN32)
#include <cstdlib>
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Read on every call of physischer_speicher, so a limit set after the first call still applies.
uint64_t grenze = 0;

} // namespace

void setze_speichergrenze(uint64_t bytes) {
    grenze = bytes;
}

uint64_t physischer_speicher() {
    // The platform is asked only on the first call; later calls reuse this value.
    static const uint64_t maschine = [] {
#if defined(_WIN32)
        MEMORYSTATUSEX st;
        st.dwLength = sizeof st;
        if (GlobalMemoryStatusEx(&st)) return static_cast<uint64_t>(st.ullTotalPhys);
#else
        long seiten = sysconf(_SC_PHYS_PAGES);
        long groesse = sysconf(_SC_PAGE_SIZE);
        if (seiten > 0 && groesse > 0)
            return static_cast<uint64_t>(seiten) * static_cast<uint64_t>(groesse);
#endif
        return UINT64_MAX;
    }();
    // The limit only lowers the figure: a limit of 1 GiB on a 16 GiB machine gives 1 GiB, while 32
    // GiB gives 16 GiB.
    return grenze && grenze < maschine ? grenze : maschine;
}

void* grosser_block(size_t bytes) {
#if defined(_WIN32)
    return std::calloc(bytes, 1);
#else
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Anonymous mappings come zero-filled, matching calloc on Windows.
    if (p == MAP_FAILED) return nullptr;
#if defined(MADV_HUGEPAGE)
    madvise(p, bytes, MADV_HUGEPAGE); // only advice: small pages serve as well
#endif
    return p;
#endif
}

void grosser_block_frei(void* p, size_t bytes) {
    if (!p) return;
#if defined(_WIN32)
    (void)bytes;
    std::free(p);
#else
    // munmap needs the mapped length, which is why callers pass the size back.
    munmap(p, bytes);
#endif
}
