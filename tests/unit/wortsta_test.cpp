// The word statistics WORTSTA and the word comparison WORTVGL.
#include "tool_fixture.h"
#include "wortsta.h"

#include <gtest/gtest.h>

namespace {

// Each case runs WORTSTA on an input file and checks both streams. The output lists each distinct
// word once in byte order, with its count right-aligned in three columns. The log gives the words
// read and the distinct words in eight columns. In the first case, Der and Hund sort before der
// because uppercase bytes come first, and four words give three distinct ones.
TEST(Wortsta, WordsInByteOrder) {
    struct Fall {
        const char* name;
        std::string ein;
        std::string ausgabe;
        std::string protokoll;
    } faelle[] = {
        {"sorted with their counts", "Der Hund, der Hund.", "  1 Der\n  2 Hund\n  1 der\n",
         "       4 Worte eingelesen\n       3 verschiedene Worte\n"},
        {"Windows-1252 letters; digits and the multiplication sign separate",
         "Stra\xDF"
         "e \xD6l 1x a\xD7"
         "b \x8A\x9F",
         "  1 Stra\xDF"
         "e\n  1 a\n  1 b\n  1 x\n  1 \x8A\x9F\n  1 \xD6l\n",
         "       6 Worte eingelesen\n       6 verschiedene Worte\n"},
        {"a word of any length", std::string(300, 'w') + " w",
         "  1 w\n  1 " + std::string(300, 'w') + "\n",
         "       2 Worte eingelesen\n       2 verschiedene Worte\n"},
        {"counts wider than three digits",
         [] {
             // 1234 copies of "ab " make one word whose count needs four digits, so the line
             // widens to 1234 ab with no leading blanks.
             std::string s;
             for (int i = 0; i < 1234; ++i) s += "ab ";
             return s;
         }(),
         "1234 ab\n", "    1234 Worte eingelesen\n       1 verschiedene Worte\n"},
        {"no words", "12 -- 3\n", "", "       0 Worte eingelesen\n       0 verschiedene Worte\n"},
    };
    // SCOPED_TRACE puts the case name into any failure message, and every case must end with
    // status 0.
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        ToolResult r = run_tool(wortsta, "", ToolInput::file(f.ein));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.ausgabe, f.ausgabe);
        EXPECT_EQ(r.protokoll, f.protokoll);
    }
}

// The input is 1 MiB of blanks whose last two bytes become ab, followed by cd ab. The word abcd
// therefore runs across the 1048576-byte mark and must still count as one word, apart from the
// later ab.
TEST(Wortsta, WordsAcrossReadBlocks) {
    std::string ein(1 << 20, ' ');
    ein.replace(ein.size() - 2, 2, "ab");
    ein += "cd ab";
    ToolResult r = run_tool(wortsta, "", ToolInput::file(ein));
    EXPECT_EQ(r.ausgabe, "  1 ab\n  1 abcd\n");
}

// n words vor0 vor1 ..., each followed by a blank.
std::string woerter(const char* vor, int n) {
    // With vor a and n 3 this gives a0 a1 a2 and a trailing blank; 150 such words overrun the
    // 100-word search.
    std::string s;
    for (int i = 0; i < n; ++i) s += vor + std::to_string(i) + " ";
    return s;
}

// WORTVGL writes the input's words and puts words found only in the input in a red group and words
// found only in the second file in a blue group. A line end in the input shows as </br>, and the
// log counts the matching words. If no resync happens within 100 words, the tool writes no output
// and returns status 1.
TEST(Wortvgl, Comparisons) {
    struct Fall {
        const char* name;
        std::string ein, zweite;
        std::string ausgabe;
        std::string protokoll;
        int status;
    } faelle[] = {
        {"equal words, line ends as breaks", "Der Hund \t\nbellt", "Der\tHund bellt",
         "Der Hund</br>\nbellt</br>\n", "gleiche_anz 3\n", 0},
        {"a changed word", "Der Hund bellt\nlaut\n", "Der Hund schlaeft\r\nlaut\n",
         "Der Hund <font color='red'>{bellt }</font><font color='blue'>{schlaeft "
         "}</font>laut</br>\n",
         "gleiche_anz 3\n", 0},
        {"a second difference among words read ahead", "a x b y c", "a b c",
         "a <font color='red'>{x }</font>b <font color='red'>{y }</font>c</br>\n",
         "gleiche_anz 3\n", 0},
        {"an inserted word", "a c", "a b c", "a <font color='blue'>{b }</font>c</br>\n",
         "gleiche_anz 2\n", 0},
        {"the second file ends first", "a b c", "a", "a <font color='red'>{b c }</font>",
         "gleiche_anz 1\n", 0},
        {"both end during the search", "x y", "p",
         "<font color='red'>{x y }</font><font color='blue'>{p }</font>", "gleiche_anz 0\n", 0},
        {"the input ends first", "a", "a b c", "a</br>\n<font color='blue'>{b c }</font>",
         "gleiche_anz 1\n", 0},
        // The rest of the file that goes on joins its side's group.
        {"the second ends during the search, the input goes on past its window", woerter("a", 150),
         "k", "<font color='red'>{" + woerter("a", 150) + "}</font><font color='blue'>{k }</font>",
         "gleiche_anz 0\n", 0},
        {"the input ends during the search, the second goes on past its window", "k",
         woerter("b", 150),
         "<font color='red'>{k }</font><font color='blue'>{" + woerter("b", 150) + "}</font>",
         "gleiche_anz 0\n", 0},
        {"words of any length", std::string(400, 'q'), std::string(400, 'q'),
         std::string(400, 'q') + "</br>\n", "gleiche_anz 1\n", 0},
        {"no synchronisation within 100 words", woerter("a", 150), woerter("b", 150), "",
         "kein sync\ngleiche_anz 0\n", 1},
    };
    TempDir dir;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // zweite must stay alive until run_tool returns, because the callback hands its c_str() to
        // the parameters.
        std::string zweite = dir.file("zweite.txt", f.zweite);
        ToolResult r = run_tool(wortvgl, "", ToolInput::file(f.ein), true,
                                [&](Parameter& p) { p.zweite_datei = zweite.c_str(); });
        EXPECT_EQ(r.status, f.status);
        EXPECT_EQ(r.ausgabe, f.ausgabe);
        EXPECT_EQ(r.protokoll, f.protokoll);
    }
}

// Without zweite_datei the tool returns 1 and logs that the second file is missing. A path inside
// a fresh temporary directory that was never created gives the open error instead.
TEST(Wortvgl, SecondFileMissingOrUnreadable) {
    ToolResult r = run_tool(wortvgl, "", ToolInput::file("a"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.protokoll, "zweite datei fehlt\n");
    TempDir dir;
    std::string weg = dir.path() + "/gibt-es-nicht";
    r = run_tool(wortvgl, "", ToolInput::file("a"), true,
                 [&](Parameter& p) { p.zweite_datei = weg.c_str(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.protokoll, "zweite datei open fehler\n");
}

} // namespace
