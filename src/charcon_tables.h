// Code tables of CHARCON: for each byte value of an 8-bit code page its
// UTF-8 text of 0 to 3 bytes (byte 0 has the empty text). Built at compile
// time; never changed.
#pragma once

#include <cstdint>

struct CodeText {
    uint8_t len;
    uint8_t bytes[3];
};

extern const CodeText cp850_table[256];
extern const CodeText win1252_table[256];
extern const CodeText iso8859_15_table[256];
