// CHARSTA: byte listing, line summary and the hand-over to UTFSTA.
#include "charsta.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

namespace {

// One CHARSTA run: the control text, the input, and the expected byte listing and report.
struct Fall {
    const char* name;
    std::string steuer;
    std::string ein;
    std::string ausgabe;
    std::string protokoll;
};

TEST(Charsta, ListingAndSummary) {
    const Fall faelle[] = {
        {"two lines", "", "ab\nc\n",
         "x0A=010='.' kommt          2 mal vor\n"
         "x61=097='a' kommt          1 mal vor\n"
         "x62=098='b' kommt          1 mal vor\n"
         "x63=099='c' kommt          1 mal vor\n",
         "         5 Bytes  eingelesen\n"
         "         2 Zeilen eingelesen\n"
         "Die 1. Zeile ist mit 3 Bytes die laengste\n"},
        {"control byte as dot, high byte as itself, open last line not counted", "", "\t\xE4x",
         "x09=009='.' kommt          1 mal vor\n"
         "x78=120='x' kommt          1 mal vor\n"
         "xE4=228='\xE4' kommt          1 mal vor\n",
         "         3 Bytes  eingelesen\n"
         "         0 Zeilen eingelesen\n"
         "Die 0. Zeile ist mit 0 Bytes die laengste\n"},
        {"first of equally long lines wins, a later longer one replaces it", "",
         "ab\ncd\nxyz\nuv\n",
         "x0A=010='.' kommt          4 mal vor\n"
         "x61=097='a' kommt          1 mal vor\n"
         "x62=098='b' kommt          1 mal vor\n"
         "x63=099='c' kommt          1 mal vor\n"
         "x64=100='d' kommt          1 mal vor\n"
         "x75=117='u' kommt          1 mal vor\n"
         "x76=118='v' kommt          1 mal vor\n"
         "x78=120='x' kommt          1 mal vor\n"
         "x79=121='y' kommt          1 mal vor\n"
         "x7A=122='z' kommt          1 mal vor\n",
         "        13 Bytes  eingelesen\n"
         "         4 Zeilen eingelesen\n"
         "Die 3. Zeile ist mit 4 Bytes die laengste\n"},
        {"only an exact typ=utfsta switches", "typ=utfsta\n", std::string("\0\n", 2),
         "x00=000='.' kommt          1 mal vor\n"
         "x0A=010='.' kommt          1 mal vor\n",
         "         2 Bytes  eingelesen\n"
         "         1 Zeilen eingelesen\n"
         "Die 1. Zeile ist mit 2 Bytes die laengste\n"},
        {"empty file", "", "", "",
         "         0 Bytes  eingelesen\n"
         "         0 Zeilen eingelesen\n"
         "Die 0. Zeile ist mit 0 Bytes die laengste\n"},
    };
    // Every case, including the empty file and the line end after "typ=utfsta", must end with
    // status 0.
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        ToolResult r = run_tool(charsta, f.steuer, ToolInput::file(f.ein));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.ausgabe, f.ausgabe);
        EXPECT_EQ(r.protokoll, f.protokoll);
    }
}

// The 'a' line is longer than any read block, so its length must add up over several blocks.
TEST(Charsta, LinesAcrossReadBlocks) {
    // A line longer than any read block, then a short one.
    std::string ein(3 << 20, 'a');
    ein += "\nb\n";
    ToolResult r = run_tool(charsta, "", ToolInput::file(ein));
    EXPECT_EQ(r.ausgabe, "x0A=010='.' kommt          2 mal vor\n"
                         "x61=097='a' kommt    3145728 mal vor\n"
                         "x62=098='b' kommt          1 mal vor\n");
    // 3 << 20 = 3145728 'a's, plus "\nb\n", makes 3145731 bytes. The first line counts its '\n',
    // giving 3145729.
    EXPECT_EQ(r.protokoll, "   3145731 Bytes  eingelesen\n"
                           "         2 Zeilen eingelesen\n"
                           "Die 1. Zeile ist mit 3145729 Bytes die laengste\n");
}

// Control text "typ=utfsta" and Parameter::typ 12 both switch to UTFSTA. Its report is recognised
// by its first word.
TEST(Charsta, HandsOverToUtfsta) {
    ToolResult r = run_tool(charsta, "typ=utfsta", ToolInput::file("a\n"));
    EXPECT_EQ(r.status, 0);
    // rfind from position 0 returns 0 only if the report starts with "zeile_anz ", so it works as
    // a starts-with test.
    EXPECT_EQ(r.protokoll.rfind("zeile_anz ", 0), 0u) << r.protokoll;
    r = run_tool(charsta, "", ToolInput::file("a\n"), true, [](Parameter& p) { p.typ = 12; });
    EXPECT_EQ(r.protokoll.rfind("zeile_anz ", 0), 0u) << r.protokoll;
}

} // namespace
