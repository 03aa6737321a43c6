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

// A format taken apart once: the literal text around its one conversion
// ("%%" decoded) and the conversion's flags, width and precision. "%s",
// "%d" and "%i" with the flags "-+ 0" are formatted here, the rest by the C
// library from the format itself.
struct PrintfPlan {
    std::string vor, nach;
    char zeichen = 0;
    int laenge = 0; // 0 none, 1 l, 2 ll or j
    bool links = false, plus = false, blank = false, null = false;
    int breite = 0;
    int praezision = -1;
    bool eigen = false; // formatted without the C library
};

// False for a format that printf_eins refuses whatever the value.
bool printf_zerlegen(const char* format, PrintfPlan& plan);
// printf_eins by a plan made from the same format: the same bytes, the same
// refusals.
int32_t printf_plan(const PrintfPlan& plan, const char* format, const PrintfWert& wert,
                    std::string& out);

// Room a formatted result may take, its NUL included.
constexpr size_t printf_puffer = 256;
// The formatting of a plan that is eigen, into buf (printf_puffer bytes):
// the length written, or -1 where printf_eins refuses.
int printf_eigen(const PrintfPlan& plan, const PrintfWert& wert, char* buf);
