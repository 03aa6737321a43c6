// The note letters of the melody notation ("src/osra") and their semitones
// above c; b is the note a whole tone above a.
#pragma once

#include <cstdint>

struct Notenname {
    char buchstabe;
    int8_t halbton;
};

extern const Notenname notennamen[7];

// Semitones of the note letter c above c, -1 when c is no note letter
// (lower case only).
int32_t notenwert(char c);
