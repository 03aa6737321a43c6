// Day numbers and date texts across the calendar switch.
#include "kalender.h"

#include <gtest/gtest.h>

#include <sstream>

// Day numbers step from 578100 for 4.10.1582 to 578101 for 15.10.1582. Dates in the gap read as if
// ten days later: 5.10.1582 gives the day of 15.10.1582, and 14.10.1582 comes back as 24.10.1582.
// A day past the month's end rolls over: 31.2.2000 comes back as 02.03.2000.
TEST(Kalender, WorkedValues) {
    struct Case {
        const char* text;
        int64_t day;
        const char* back; // int2kal of day, nullptr when not checked
    } cases[] = {
        {"15.10.1582", 578101, "15.10.1582"},
        {"4.10.1582", 578100, "04.10.1582"},
        {"5.10.1582", 578101, "15.10.1582"},
        {"14.10.1582", 578110, "24.10.1582"},
        {"1.1.2000", 730485, "01.01.2000"},
        {"2000-01-01", 730485, "01.01.2000"},
        {"1.1.0", -2, "01.01.0000"},
        {"1.1.0.g", 0, "03.01.0000"},
        {"1.1.4713.v", -1721060, "01.01.-4712"},
        {"1.1.2000.a", 2451545, nullptr},
        {"2000-01-01-a", 2451545, nullptr},
        {"1.1.2000 a", 730485, nullptr},
        {"1.1.-1", -367, "01.01.-001"},
        {"31.2.2000", 730546, "02.03.2000"},
        {"12.5.9993", 3650000, "12.05.9993"},
    };
    Kalender k;
    for (const auto& c : cases) {
        std::ostringstream log;
        // day starts at 99, so a kal2int that left it untouched could not pass.
        int64_t day = 99;
        EXPECT_EQ(k.kal2int(c.text, day, "", log), 0) << c.text;
        EXPECT_EQ(day, c.day) << c.text;
        if (c.back) {
            std::string out;
            EXPECT_EQ(k.int2kal(c.day, out, "", log), 0) << c.text;
            EXPECT_EQ(out, c.back) << c.text;
        }
        EXPECT_EQ(log.str(), "") << c.text;
    }
}

TEST(Kalender, OptionsChooseTheCalendarAndAreAppended) {
    Kalender k;
    std::ostringstream log;
    std::string g, j, both;
    // The option letters are appended to the text. With both letters the date is the one "j"
    // gives, 21.08.1998 rather than 03.09.1998. Either text reads back to the same day, 730000.
    EXPECT_EQ(k.int2kal(730000, g, "g", log), 0);
    EXPECT_EQ(k.int2kal(730000, j, "j", log), 0);
    EXPECT_EQ(k.int2kal(730000, both, "gj", log), 0);
    EXPECT_EQ(g, "03.09.1998.g");
    EXPECT_EQ(j, "21.08.1998.j");
    EXPECT_EQ(both, "21.08.1998.gj");
    int64_t day = 0;
    EXPECT_EQ(k.kal2int(g.c_str(), day, "", log), 0);
    EXPECT_EQ(day, 730000);
    EXPECT_EQ(k.kal2int(j.c_str(), day, "", log), 0);
    EXPECT_EQ(day, 730000);
    EXPECT_EQ(k.kal2int("1.1.0", day, "g", log), 0);
    EXPECT_EQ(day, 0);
    EXPECT_EQ(log.str(), "");
}

TEST(Kalender, Refusals) {
    Kalender k;
    std::ostringstream log;
    std::string out = "keep";
    // 3650001 is one above the limit 10000*365 that the message names; the output string keeps its
    // old content.
    EXPECT_EQ(k.int2kal(3650001, out, "", log), 1);
    EXPECT_EQ(out, "keep");
    EXPECT_EQ(log.str(), "src/kalender78int2kal ein > 10000*365\n");

    int64_t day = 5;
    std::ostringstream log2;
    // 31.12.9999 reads as 3652424, but int2kal refuses to write it back because it lies above that
    // limit.
    EXPECT_EQ(k.kal2int("31.12.9999", day, "", log2), 0);
    EXPECT_EQ(day, 3652424);
    EXPECT_EQ(k.int2kal(day, out, "", log2), 1);
    EXPECT_EQ(k.kal2int("1.1.2147483647", day, "", log2), 0); // the largest year still reads

    // Numbers beyond the fields' range are no date (they used to wrap).
    for (const char* bad : {"kein datum", "1.2", "1.13.1200", "", "1.1.2147483648",
                            "99999999999.1.2000", "2000-01-99999999999"}) {
        std::ostringstream log3;
        day = 5;
        // Each refused text sets day to 0 and returns 1 with the same message, including numbers
        // beyond the range of the fields.
        EXPECT_EQ(k.kal2int(bad, day, "", log3), 1) << bad;
        EXPECT_EQ(day, 0) << bad;
        EXPECT_EQ(log3.str(), "kein datumsformat gefunden") << bad;
    }
}
