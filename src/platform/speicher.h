// How much physical memory the machine has, so a size asked for by a program
// can be refused before the allocation instead of ending the process.
#pragma once

#include <cstdint>

// Bytes of physical memory; the largest 64-bit value where the platform
// does not say.
uint64_t physischer_speicher();
