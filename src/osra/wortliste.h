// The one registration table of the scanner: every symbol operator and every
// word operator with its handler, subcode and binding rank.
#pragma once

#include "osra/interpreter.h"

#include <cstddef>

struct WortZeile {
    const char* wort;
    OpHandler handler;
    int64_t subcode;
    uint32_t rang;
};

extern const WortZeile wort_tabelle[];
extern const size_t wort_tabelle_laenge;

// The row of the word spelt [anfang, anfang + laenge), null when none. Symbol
// rows are not found here: the scanner matches them by prefix in row order.
const WortZeile* finde_wort(const char* anfang, size_t laenge);
