// The libFuzzer entry of one target; FUZZ_ZIEL names it at compile time.
#include "fuzz_ziele.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzZiel* ziel = fuzz_ziel(FUZZ_ZIEL);
    if (!ziel) std::abort();
    ziel->lauf(data, size);
    return 0;
}
