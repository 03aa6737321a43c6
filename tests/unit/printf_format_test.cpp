// printf of one value: conversions that fit their value print as the C
// library prints them; everything that would let a format reach past its one
// argument is refused.
#include "osra/printf_format.h"

#include <gtest/gtest.h>

namespace {

PrintfWert ganz(int64_t v) {
    PrintfWert w;
    w.art = PrintfWert::ganz;
    w.izahl = v;
    return w;
}
PrintfWert gleit(double v) {
    PrintfWert w;
    w.art = PrintfWert::gleit;
    w.fzahl = v;
    return w;
}
PrintfWert text(const char* t) {
    PrintfWert w;
    w.art = PrintfWert::kette;
    w.text = t;
    return w;
}

struct Fall {
    const char* format;
    PrintfWert wert;
    const char* erwartet; // null: refused
};

TEST(PrintfEins, FittingConversionsPrint) {
    const Fall faelle[] = {
        {"%05.1f", gleit(3.14159), "003.1"},
        {"%lld", ganz(5000000000), "5000000000"},
        {"%lli", ganz(-5000000000), "-5000000000"},
        {"%llx", ganz(-1), "ffffffffffffffff"},
        {"%s", text("ab"), "ab"},
        {"<%-4s>", text("ab"), "<ab  >"},
        {"%.1s", text("ab"), "a"},
        {"%d%%", ganz(50), "50%"},
        {"Summe: %+d.", ganz(7), "Summe: +7."},
        {"%x", ganz(255), "ff"},
        {"%#o", ganz(8), "010"},
        {"%c", ganz(65), "A"},
        {"%e", gleit(1234.5), "1.234500e+03"},
        {"%g", gleit(0.1), "0.1"},
        {"%Lf", gleit(0.5), "0.500000"},
        {"%lf", gleit(2.25), "2.250000"},
        {"%10.3f|", gleit(-1.0), "    -1.000|"},
        {"%hhd", ganz(300), "44"},
    };
    for (const Fall& f : faelle) {
        std::string out = "alt";
        ASSERT_EQ(printf_eins(f.format, f.wert, out), 0) << f.format;
        EXPECT_EQ(out, f.erwartet) << f.format;
    }
}

// Without a length modifier an integer conversion sees the low 32 bits.
TEST(PrintfEins, PlainIntegerConversionSeesLow32Bits) {
    std::string out;
    ASSERT_EQ(printf_eins("%d", ganz(0x100000005), out), 0);
    EXPECT_EQ(out, "5");
    ASSERT_EQ(printf_eins("%d", ganz(0xFFFFFFFF), out), 0);
    EXPECT_EQ(out, "-1");
    ASSERT_EQ(printf_eins("%u", ganz(-1), out), 0);
    EXPECT_EQ(out, "4294967295");
}

TEST(PrintfEins, RefusesFormatsThatDoNotFitTheOneValue) {
    const Fall faelle[] = {
        {"%d", text("ab"), nullptr},                             // integer conversion, text value
        {"%s", ganz(1), nullptr},                                // text conversion, number
        {"%s", gleit(1.0), nullptr},   {"%f", ganz(1), nullptr}, // float conversion, integer
        {"%d", gleit(1.0), nullptr},   {"%d %d", ganz(1), nullptr}, // two conversions
        {"%s%s", text("a"), nullptr},  {"kein Platzhalter", ganz(1), nullptr},
        {"%n", ganz(1), nullptr},                                  // writes through a pointer
        {"%p", ganz(1), nullptr},      {"%*d", ganz(1), nullptr},  // width from a second argument
        {"%.*f", gleit(1.0), nullptr}, {"%1$d", ganz(1), nullptr}, // positional
        {"%", ganz(1), nullptr},                                   // conversion cut off
        {"%ls", text("a"), nullptr},                               // wide text
        {"%lc", ganz(65), nullptr},    {"%Ld", ganz(1), nullptr},
        {"%hf", gleit(1.0), nullptr},  {"%q", ganz(1), nullptr},
    };
    for (const Fall& f : faelle) {
        std::string out = "alt";
        EXPECT_EQ(printf_eins(f.format, f.wert, out), 1) << f.format;
        EXPECT_EQ(out, "") << f.format;
    }
}

TEST(PrintfEins, ResultLimitedTo255Bytes) {
    std::string out;
    ASSERT_EQ(printf_eins("%255d", ganz(1), out), 0);
    EXPECT_EQ(out.size(), 255u);
    EXPECT_EQ(printf_eins("%256d", ganz(1), out), 1);
    EXPECT_EQ(printf_eins("%2147483647d", ganz(1), out), 1);
    EXPECT_EQ(printf_eins("%.99999999999999f", gleit(1.0), out), 1);
    std::string lang(300, 'x');
    EXPECT_EQ(printf_eins("%s", text(lang.c_str()), out), 1);
}

// The C string ends at its NUL: a %c of 0 gives the empty text.
TEST(PrintfEins, ResultEndsAtFirstNul) {
    std::string out = "alt";
    ASSERT_EQ(printf_eins("a%cb", ganz(0), out), 0);
    EXPECT_EQ(out, "a");
}

// A format taken apart once must print what the C library prints from the
// format itself, flag by flag, and refuse what printf_eins refuses.
TEST(PrintfPlan, GleichWiePrintfEins) {
    const char* formate[] = {
        "%s",       "%-8s|", "%8s|",      "%.2s|", "%-8.3s|", "%08s",   "% s",    "%+s",
        "%#s",      "%ls",   "a%%b%sc%%", "%d",    "%i",      "%5d|",   "%-5d|",  "%05d|",
        "%-05d|",   "%+d",   "% d",       "%+ d",  "%.3d",    "%.0d",   "%8.3d|", "%08.3d|",
        "%-+8.3i|", "%ld",   "%lld",      "%jd",   "%hd",     "%hhd",   "%zd",    "%#d",
        "%x",       "%c",    "%f",        "%250d", "%255s",   "%.200d", "x%",     "%d%d",
    };
    const PrintfWert werte[] = {ganz(0),           ganz(7),         ganz(-42),
                                ganz(INT64_MAX),   ganz(INT64_MIN), ganz(4294967301),
                                ganz(-2147483648), gleit(2.5),      text(""),
                                text("abcdef"),    text("ab\0cd")};
    for (const char* f : formate) {
        PrintfPlan plan;
        std::string erwartet, ist;
        const bool zerlegt = printf_zerlegen(f, plan);
        for (const PrintfWert& w : werte) {
            int32_t a = printf_eins(f, w, erwartet);
            if (!zerlegt) {
                EXPECT_EQ(a, 1) << f;
                continue;
            }
            int32_t b = printf_plan(plan, f, w, ist);
            EXPECT_EQ(a, b) << f;
            EXPECT_EQ(erwartet, ist) << f;
        }
    }
}

} // namespace
