// KATSTA and RECSTA: category listing, key forms, runs, the count switch
// and the control-string errors.
#include "recsta.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

namespace {

// One table row for pruefen: name labels the case in the trace, steuer is the control string, ein
// the bytes of the input file, and ausgabe, protokoll and status are the expected output, log and
// return code.
struct Fall {
    const char* name;
    std::string steuer;
    std::string ein;
    std::string ausgabe;
    std::string protokoll;
    int status;
};

// Runs the tool once per row with file input and checks status, output and log. SCOPED_TRACE
// attaches the row name to each failing expectation, so one bad row does not hide the others.
void pruefen(int (*tool)(Parameter&), const Fall* faelle, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const Fall& f = faelle[i];
        SCOPED_TRACE(f.name);
        ToolResult r = run_tool(tool, f.steuer, ToolInput::file(f.ein));
        EXPECT_EQ(r.status, f.status);
        EXPECT_EQ(r.ausgabe, f.ausgabe);
        EXPECT_EQ(r.protokoll, f.protokoll);
    }
}

// Builds RECSTA's expected log of records read and written. For example, recs(4, 2) gives "4 recin
// eingelesen\n2 recout ausgegeben\n", with two blanks after recin.
std::string recs(long in, long out) {
    return std::to_string(in) + " recin  eingelesen\n" + std::to_string(out) +
           " recout ausgegeben\n";
}

TEST(Katsta, Categories) {
    // With "3000" in front, 76 x make an 80-byte line, which is shown as 70 bytes ("3000" plus 66
    // x) with no line end of its own. "3000" plus 65 x is 69 bytes and keeps its line end, hence
    // the doubled "\n".
    const std::string x76(76, 'x');
    const Fall faelle[] = {
        {"title records: empty lines form a category", "",
         "3000 Autor\n4000 Titel\n\n3000 Zweiter\n4000 T2\n\n",
         "        2: \n\n"
         "        2: 3000 Autor\n\n"
         "        2: 4000 Titel\n\n",
         "recin_anz = 6\nkat_anz   = 3\n", 0},
        {"a short line sorts with its line end", "", "4000 b\n3000 a\n30\n",
         "        1: 30\n\n"
         "        1: 3000 a\n\n"
         "        1: 4000 b\n\n",
         "recin_anz = 3\nkat_anz   = 3\n", 0},
        {"CR LF lines, first line of a category kept", "", "3000 a\r\n3000 b\r\n",
         "        2: 3000 a\n\n", "recin_anz = 2\nkat_anz   = 1\n", 0},
        {"text cut at 70 bytes has no line end", "", "3000" + x76 + "\n",
         "        1: 3000" + x76.substr(0, 66) + "\n", "recin_anz = 1\nkat_anz   = 1\n", 0},
        {"a line of 69 bytes keeps its line end", "", "3000" + x76.substr(0, 65) + "\n",
         "        1: 3000" + x76.substr(0, 65) + "\n\n", "recin_anz = 1\nkat_anz   = 1\n", 0},
        {"nothing after a NUL counts for the category", "", std::string("3\0ab\n3\0cd\n", 10),
         std::string("        2: 3\0ab\n\n", 17), "recin_anz = 2\nkat_anz   = 1\n", 0},
        {"bytes above 0x7F sort after ASCII", "", "\xE4xyz\nabcd\n",
         "        1: abcd\n\n        1: \xE4xyz\n\n", "recin_anz = 2\nkat_anz   = 2\n", 0},
        {"empty input", "", "", "", "recin_anz = 0\nkat_anz   = 0\n", 0},
    };
    // std::size passes the row count of the array, so adding a row needs no other change.
    pruefen(katsta, faelle, std::size(faelle));
}

// Three thousand distinct keys come in descending order. The log counts each as its own category,
// and the output still begins with 0000, so the listing is ascending whatever the input order.
TEST(Katsta, TableGrowsPastAThousand) {
    std::string ein;
    for (int i = 2999; i >= 0; --i) {
        char z[16];
        std::snprintf(z, sizeof z, "%04d\n", i);
        ein += z;
    }
    ToolResult r = run_tool(katsta, "", ToolInput::file(ein));
    EXPECT_EQ(r.protokoll, "recin_anz = 3000\nkat_anz   = 3000\n");
    // 34 bytes cover exactly the first two entries, since each "        1: 0000\n\n" is 17 bytes:
    // 8 blanks, "1: ", four digits and two line ends.
    EXPECT_EQ(r.ausgabe.substr(0, 34), "        1: 0000\n\n        1: 0001\n\n");
}

TEST(Recsta, KeyForms) {
    // A 5000-byte key and line show that neither the line length nor the key length is capped.
    const std::string lang(5000, 'a');
    // In the error rows the log gives a source position and then the unparsed rest of the control
    // string, such as "x=1", or only "x" after "s=".
    const Fall faelle[] = {
        {"four-byte prefixes of a sorted file", "s=1,l=4", "3000 a\n3000 b\n3000 c\n4000 x\n",
         "     3: 3000\n     1: 4000\n", recs(4, 2), 0},
        {"middle field", "t=;,s=2", "a;b;c\nx;b;y\n", "     2: b\n", recs(2, 1), 0},
        {"last field keeps the line end", "t=; s=2", "a;b;c\nx;b\n", "     1: b\n     1: b\n\n",
         recs(2, 2), 0},
        {"separator as hex escape", "t=\\09,s=2", "a\tb\tc\n", "     1: b\n", recs(1, 1), 0},
        {"separator \\t", "t=\\t,s=2", "a\tb\tc\n", "     1: b\n", recs(1, 1), 0},
        {"escaped comma", "t=\\,,s=3", "a,b,c\n", "     1: c\n\n", recs(1, 1), 0},
        {"separator \\s", "t=\\s,s=2", "a b c\n", "     1: b\n", recs(1, 1), 0},
        {"field past the line end is empty", "t=;,s=3", "a;b\na;c\n", "     2: \n", recs(2, 1), 0},
        {"column 0 counts as the first field", "t=;,s=0", "a;b\n", "     1: a\n", recs(1, 1), 0},
        {"byte column", "s=3", "abcd\nxbcd\n", "     2: cd\n\n", recs(2, 1), 0},
        {"byte column at the line end", "s=4,l=2", "abc\n", "     1: \n\n", recs(1, 1), 0},
        {"byte column past the line end", "s=9", "abc\n", "     1: \n", recs(1, 1), 0},
        {"unsorted keys are not merged", "", "a\nb\na\n", "     1: a\n\n     1: b\n\n     1: a\n\n",
         recs(3, 3), 0},
        {"CR LF lines", "t=;,s=2", "a;b\r\nc;b\r\n", "     2: b\n\n", recs(2, 1), 0},
        {"flags i and z, t= at the end", "i z t=", "q\nq\n", "     2: q\n\n", recs(2, 1), 0},
        {"keys and lines of any length", "", lang + "\n" + lang + "\n", "     2: " + lang + "\n\n",
         recs(2, 1), 0},
        {"empty input", "s=2", "", "", recs(0, 0), 0},
        {"unknown item", "x=1", "a\n", "", "src\\recsta426fehler in sortfeld\nx=1\n", 1},
        {"text after s=", "s=x", "a\n", "", "src\\recsta426fehler in sortfeld\nx\n", 1},
        {"line end in the control text", "s=2\n", "a\n", "",
         "src\\recsta426fehler in sortfeld\n\n\n", 1},
        {"backslash at the end", "t=\\", "a\n", "", "src\\recsta378fehler in sortfeld\n\n", 1},
        {"s= at the end", "t=;,s=", "a\n", "", "src\\recsta399fehler in sortfeld\n\n", 1},
        {"l= at the end", "l=", "a\n", "", "src\\recsta407fehler in sortfeld\n\n", 1},
    };
    pruefen(recsta, faelle, std::size(faelle));
}

// These runs depend on their order. The anz setting outlives a run, so after anz=0 the keys come
// out bare even when the next control string omits anz. Only anz=1 brings back the "     n: "
// count prefix, and it then holds for the following run too.
TEST(Recsta, CountSwitchIsKeptBetweenRuns) {
    ToolResult r = run_tool(recsta, "anz=0,s=1,l=1", ToolInput::file("ab\nac\nb\n"));
    EXPECT_EQ(r.ausgabe, "a\nb\n");
    r = run_tool(recsta, "s=1,l=1", ToolInput::file("ab\nac\nb\n"));
    EXPECT_EQ(r.ausgabe, "a\nb\n") << "anz=0 still holds";
    r = run_tool(recsta, "anz=", ToolInput::file("x\n"));
    // Without s= or l= the key is the whole line, so the bare key "x" keeps its line end.
    EXPECT_EQ(r.ausgabe, "x\n\n") << "anz= without digits is 0";
    r = run_tool(recsta, "anz=1,s=1,l=1", ToolInput::file("ab\nac\n"));
    EXPECT_EQ(r.ausgabe, "     2: a\n");
    r = run_tool(recsta, "l=1", ToolInput::file("ab\n"));
    EXPECT_EQ(r.ausgabe, "     1: a\n");
}

// An item that fails after a valid one still gives status 1 and no output at all. The log names
// "?", the part that could not be parsed.
TEST(Recsta, FailedControlStringKeepsNoOutput) {
    ToolResult r = run_tool(recsta, "s=1 ?", ToolInput::file("a\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.protokoll, "src\\recsta426fehler in sortfeld\n?\n");
    EXPECT_EQ(r.ausgabe, "");
}

} // namespace
