// printf of one value ("src/osra"): a C format is checked against the one
// value it is to print before the C library sees it, so a format can never
// read an argument that is not there or write through a pointer.
#pragma once

#include <cstdint>
#include <string>

// The value to print; text is NUL-terminated (a C string ends at its NUL).
struct PrintfWert {
    enum Art { ganz, gleit, kette };
    Art art = ganz;
    int64_t izahl = 0;
    double fzahl = 0.0;
    const char* text = "";
};

// Formats wert by the format (up to its first NUL) into out, replacing it.
// The format must hold exactly one conversion of a kind that fits the value
// ("%%" aside), no "%n", no "*" width or precision, no positional argument,
// and the result must fit in 255 bytes. 0: done; 1: refused, out empty.
int32_t printf_eins(const char* format, const PrintfWert& wert, std::string& out);
