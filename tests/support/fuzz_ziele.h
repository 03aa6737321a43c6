// The fuzz targets: each takes one fuzz input, fills a Parameter from it and
// runs a module entry, its process-wide state reset first. libFuzzer drives
// them under fuzz/, and the replay test runs every input that ever failed.
//
// Input: a mode byte, then the control string (or program) up to the first
// NUL, then the input bytes. Mode bits 0-2 choose the variant of the target,
// bit 4 hands the input over as a pipe, bit 5 as typed text where the module
// takes it, bit 6 the output as the temporary output stream, bit 7 sets a
// block size of 1 to 16 bytes (bits 3 and 8-) so short inputs cross blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct FuzzZiel {
    const char* name;
    int (*lauf)(const uint8_t* data, size_t size);
};

extern const FuzzZiel fuzz_ziele[];
extern const size_t fuzz_ziele_anzahl;

// The target of that name, or null.
const FuzzZiel* fuzz_ziel(const char* name);

// What one run of a fuzz input did; gelaufen false: the target refused it.
struct FuzzLauf {
    bool gelaufen = false;
    int status = 0;
    std::string ausgabe;
    std::string protokoll;
    // The run read a clock or the time of a file.
    bool uhr = false;
};

// The osra target's run: the program in a fresh directory of its own, which
// is removed afterwards, the working directory the caller's again.
FuzzLauf osra_lauf(const uint8_t* data, size_t size);
// The steps an osra run may take there before it is ended as a hang.
constexpr uint64_t osra_schritt_grenze = 200000;
