// Strict UTF-8 check over bytes; the second byte's range rules out overlong
// forms, surrogates and code points above U+10FFFF in one comparison.
#include "utf8.h"

#include <cstddef>

// Lead bytes C2..DF, E0..EF and F0..F4 set the sequence length. Any other byte at a lead position
// fails at once: a stray continuation byte 80..BF, C0, C1 or F5..FF. Only the second byte gets a
// narrowed range, e.g. after E0 it must be A0..BF, after ED at most 9F, after F4 at most 8F.
bool ist_utf8(std::string_view b, bool offenes_ende) {
    const auto* s = reinterpret_cast<const unsigned char*>(b.data());
    const size_t n = b.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t laenge;
        unsigned char min2 = 0x80, max2 = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            laenge = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            laenge = 3;
            if (c == 0xE0) min2 = 0xA0;
            if (c == 0xED) max2 = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            laenge = 4;
            if (c == 0xF0) min2 = 0x90;
            if (c == 0xF4) max2 = 0x8F;
        } else {
            return false;
        }
        for (size_t k = 1; k < laenge; ++k) {
            // A sequence cut off by the end is the last one in the text, so returning offenes_ende
            // here decides the whole result.
            if (i + k >= n) return offenes_ende;
            unsigned char f = s[i + k];
            unsigned char lo = k == 1 ? min2 : 0x80, hi = k == 1 ? max2 : 0xBF;
            if (f < lo || f > hi) return false;
        }
        i += laenge;
    }
    return true;
}
