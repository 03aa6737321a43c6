// The line copy and the line comparison RECVGL.
#include "tool_fixture.h"
#include "zeilen.h"

#include <gtest/gtest.h>

namespace {

// Lines are copied one by one: CR LF and a missing last line end both become LF, NUL bytes pass
// through, and the log counts the lines. Typed x, an empty line and y make three lines. With no
// input at all the tool logs FEHLER !!! and returns 1.
TEST(ZeilenKopieren, FileAndTypedInput) {
    // datei goes to run_tool's fourth argument, and the expected output is the same with either
    // value.
    struct Fall {
        const char* name;
        ToolInput ein;
        bool datei;
        std::string ausgabe;
        std::string protokoll;
        int status;
    } faelle[] = {
        {"CR LF becomes LF", ToolInput::file("a\r\nb\r\n"), true, "a\nb\n", "2 Zeilen kopiert\n",
         0},
        {"last line gets a line end", ToolInput::file("a\nb"), false, "a\nb\n",
         "2 Zeilen kopiert\n", 0},
        {"NUL bytes survive", ToolInput::file(std::string("a\0b\n", 4)), true,
         std::string("a\0b\n", 4), "1 Zeilen kopiert\n", 0},
        {"typed text, last line without line end", ToolInput::typed("x\n\ny"), false, "x\n\ny\n",
         "3 Zeilen kopiert\n", 0},
        {"typed text to an output file", ToolInput::typed("x\n"), true, "x\n", "1 Zeilen kopiert\n",
         0},
        {"empty file", ToolInput::file(""), true, "", "0 Zeilen kopiert\n", 0},
        {"no input", ToolInput::none(), true, "", "FEHLER !!!\n", 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        ToolResult r = run_tool(zeilen_kopieren, "", f.ein, f.datei);
        EXPECT_EQ(r.status, f.status);
        EXPECT_EQ(r.ausgabe, f.ausgabe);
        EXPECT_EQ(r.protokoll, f.protokoll);
    }
}

// Produces lines vor+von through vor+(bis-1), each ending in LF; nummeriert("a", 0, 150) gives a0
// to a149, more than the 100-line search window.
std::string nummeriert(const char* vor, int von, int bis) {
    std::string s;
    for (int i = von; i < bis; ++i) s += vor + std::to_string(i) + "\n";
    return s;
}

// RECVGL marks equal lines with =, lines found only in the input with - and lines found only in
// the second file with +, and logs the count of equal lines. CR LF in the second file matches LF.
// With 150 lines on each side and no match within 100, the tool logs kein sync, writes nothing and
// returns 1.
TEST(Recvgl, Comparisons) {
    struct Fall {
        const char* name;
        std::string ein, zweite;
        std::string ausgabe;
        std::string protokoll;
        int status;
    } faelle[] = {
        {"equal files", "a\nb\n", "a\r\nb\n", "= a\n= b\n", "gleiche_anz 2\n", 0},
        {"line inserted in the second file", "a\nc\n", "a\nb\nc\n", "= a\n+ b\n= c\n",
         "gleiche_anz 2\n", 0},
        {"line missing in the second file", "a\nb\nc\nd\n", "a\nd\n", "= a\n- b\n- c\n= d\n",
         "gleiche_anz 2\n", 0},
        {"a second difference among lines read ahead", "a\nx\nb\ny\nc\n", "a\nb\nc\n",
         "= a\n- x\n= b\n- y\n= c\n", "gleiche_anz 3\n", 0},
        {"changed line", "a\nb\nc\n", "a\nB\nc\n", "= a\n- b\n+ B\n= c\n", "gleiche_anz 2\n", 0},
        {"the second file ends first", "a\nb\nc\n", "a\n", "= a\n- b\n- c\n", "gleiche_anz 1\n", 0},
        {"the input ends first", "a\n", "a\nb\n", "= a\n+ b\n", "gleiche_anz 1\n", 0},
        {"both end during the search", "x\ny\n", "p\nq\nr\n", "- x\n- y\n+ p\n+ q\n+ r\n",
         "gleiche_anz 0\n", 0},
        {"one ends during the search, the other goes on past its window", "k\n",
         nummeriert("b", 0, 150),
         "- k\n" +
             [] {
                 // The input's only line k prints first, then all 150 lines of the second file,
                 // whether they were in its window or read after it.
                 std::string s;
                 for (int i = 0; i < 150; ++i) s += "+ b" + std::to_string(i) + "\n";
                 return s;
             }(),
         "gleiche_anz 0\n", 0},
        {"the second ends during the search, the input goes on past its window",
         nummeriert("a", 0, 150), "k\n",
         [] {
             // Both windows come first, then the rest of the input.
             std::string s;
             // The input's window fills with a0 to a99 before the second file ends at k, so those
             // 100 lines print first, then k, then a100 to a149.
             for (int i = 0; i < 100; ++i) s += "- a" + std::to_string(i) + "\n";
             s += "+ k\n";
             for (int i = 100; i < 150; ++i) s += "- a" + std::to_string(i) + "\n";
             return s;
         }(),
         "gleiche_anz 0\n", 0},
        {"resynchronised far ahead", "s\n" + nummeriert("a", 0, 98) + "z\n",
         "s\n" + nummeriert("b", 0, 98) + "z\n",
         "= s\n" +
             [] {
                 // After s, the 98 differing lines on each side still fit the 100-line window, so
                 // z resynchronises. All the input's lines print before all of the second file's
                 // lines, and s and z make gleiche_anz 2.
                 std::string s;
                 for (int i = 0; i < 98; ++i) s += "- a" + std::to_string(i) + "\n";
                 for (int i = 0; i < 98; ++i) s += "+ b" + std::to_string(i) + "\n";
                 return s;
             }() +
             "= z\n",
         "gleiche_anz 2\n", 0},
        {"no synchronisation within 100 lines", nummeriert("a", 0, 150) + "z\n",
         nummeriert("b", 0, 150) + "z\n", "", "kein sync\ngleiche_anz 0\n", 1},
    };
    TempDir dir;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // zweite.txt is rewritten in the one directory for each case; zweite must outlive run_tool
        // because the callback stores its c_str().
        std::string zweite = dir.file("zweite.txt", f.zweite);
        ToolResult r = run_tool(recvgl, "", ToolInput::file(f.ein), true,
                                [&](Parameter& p) { p.zweite_datei = zweite.c_str(); });
        EXPECT_EQ(r.status, f.status);
        EXPECT_EQ(r.ausgabe, f.ausgabe);
        EXPECT_EQ(r.protokoll, f.protokoll);
    }
}

// Without zweite_datei the tool logs that the second file is missing; a path that does not exist
// in a fresh directory gives the open error. Both failures return 1 and leave the output empty.
TEST(Recvgl, SecondFileMissingOrUnreadable) {
    ToolResult r = run_tool(recvgl, "", ToolInput::file("a\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.protokoll, "zweite datei fehlt\n");
    TempDir dir;
    std::string weg = dir.path() + "/gibt-es-nicht";
    r = run_tool(recvgl, "", ToolInput::file("a\n"), true,
                 [&](Parameter& p) { p.zweite_datei = weg.c_str(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.protokoll, "zweite datei open fehler\n");
    EXPECT_EQ(r.ausgabe, "");
}

// Even with false as the fourth argument, the comparison lands in the captured output.
TEST(Recvgl, WritesToTheTemporaryOutputWithoutAnOutputFile) {
    TempDir dir;
    std::string zweite = dir.file("z", "a\n");
    ToolResult r = run_tool(recvgl, "", ToolInput::file("a\n"), false,
                            [&](Parameter& p) { p.zweite_datei = zweite.c_str(); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.ausgabe, "= a\n");
}

} // namespace
