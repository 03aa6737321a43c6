// Roman numeral letters and their values for the sort keys: the letters a
// numeral may hold, and which of them start a Roman-numeral key.
#pragma once

#include <cstdint>

namespace roem {

// Value of a capital numeral letter, 0 for any other byte.
inline int32_t wert(unsigned char c) {
    switch (c) {
    case 'I':
        return 1;
    case 'V':
        return 5;
    case 'X':
        return 10;
    case 'L':
        return 50;
    case 'C':
        return 100;
    case 'D':
        return 500;
    case 'M':
        return 1000;
    default:
        return 0;
    }
}

// A numeral letter in either case.
inline bool ist_ziffer(unsigned char c) {
    unsigned char g = (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
    return wert(g) != 0;
}

// The letters that make up a Roman-numeral key's field: only I, V and X.
inline bool ist_schluesselziffer(unsigned char c) {
    switch (c) {
    case 'I':
    case 'V':
    case 'X':
    case 'i':
    case 'v':
    case 'x':
        return true;
    default:
        return false;
    }
}

} // namespace roem
