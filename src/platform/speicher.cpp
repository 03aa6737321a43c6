// The machine's physical memory, asked of the platform once.
#include "platform/speicher.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

uint64_t grenze = 0;

} // namespace

void setze_speichergrenze(uint64_t bytes) {
    grenze = bytes;
}

uint64_t physischer_speicher() {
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
    return grenze && grenze < maschine ? grenze : maschine;
}
