// RECSORT and TITSORT through the tool fixture: key forms, the key table,
// the direction kept from run to run, error chains, and randomized checks
// that the output is the input in key order.
#include "recordreader.h"
#include "sort.h"
#include "tool_fixture.h"
#include "up.h"

#include "quelle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds a fresh Sort for every call, so parsed keys never carry over between runs; the direction
// and the key table name still do, as DirectionKeptFromRunToRun and KeyTableFile show, which is
// why tests call Sort::reset_prozess_werte between runs.
int recsort(Parameter& p) {
    Sort s;
    return s.recsort(p);
}

int titsort(Parameter& p) {
    Sort s;
    return s.titsort(p);
}

// One table row: the trace name, the control string, the input given as a file, and the expected
// output, log and status.
struct Case {
    const char* name;
    std::string steuer;
    std::string ein;
    std::string aus;
    std::string prot;
    int status;
};

// Log line for three sorted lines; most KeyForms rows expect it, so a row with another line count
// spells its log out.
const std::string OK3 = "RECSORT hat 3 Zeilen sortiert \n";

// Resets before each case so the direction or key table name left by the case before cannot change
// this one, and once more after the loop so the next test starts from the same state.
void run_cases(const ToolEntry& entry, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sort::reset_prozess_werte();
        ToolResult r = run_tool(entry, c.steuer, ToolInput::file(c.ein));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.ausgabe, c.aus);
        EXPECT_EQ(r.protokoll, c.prot);
    }
    Sort::reset_prozess_werte();
}

// Takes an explicit length so embedded NUL bytes survive; bytes("b\0z\na\nb\0a\n", 10) keeps all
// ten bytes, where a plain literal would stop at the first NUL.
std::string bytes(const char* s, size_t n) {
    return std::string(s, n);
}

} // namespace

// Worked row: "s=1,l=2" gives the keys "ab", "b", "ab", so "abz" and "aby" tie and stay in input
// order ahead of "b". In "number below 8 bytes writes nothing", l=6 leaves every key empty and the
// input order stands.
TEST(Recsort, KeyForms) {
    run_cases(
        recsort,
        {
            {"empty control: first 80 bytes", "", "b\na\nc", "a\nb\nc\n", OK3, 0},
            {"CR LF line ends leave keys and output", "", "b\r\na\r\nc\r\n", "a\nb\nc\n", OK3, 0},
            {"no lines", "", "", "", "RECSORT hat 0 Zeilen sortiert \n", 0},
            {"empty lines sort first", "", "b\n\na\n", "\na\nb\n", OK3, 0},
            {"plain key is cut at len; ties keep input order", "s=1,l=2", "abz\nb\naby\n",
             "abz\naby\nb\n", OK3, 0},
            {"column beyond the line is an empty field", "s=3,l=2", "xxb\nz\nxxa\n",
             "z\nxxa\nxxb\n", OK3, 0},
            {"blank-separated column; a line without it keeps zero fill", "s=2,t=\\s",
             "1 zz 3\n2 aa 1\n3\n", "3\n2 aa 1\n1 zz 3\n", OK3, 0},
            {"tab column", "s=2,t=\\t", "a\tc\tx\nb\tb\nc\ta\n", "c\ta\nb\tb\na\tc\tx\n", OK3, 0},
            {"comma separator by escape", "t=\\,,s=2", "x,2\ny,1\nz,3\n", "y,1\nx,2\nz,3\n", OK3,
             0},
            {"t=, is the zero byte: column 2 never exists", "t=,s=2", "b\na\nc\n", "b\na\nc\n", OK3,
             0},
            {"number", "z", "10\n9\n-3\n", "-3\n9\n10\n", OK3, 0},
            {"number stops at the first non-digit", "z", "42abc\n7x\n100\n", "7x\n42abc\n100\n",
             OK3, 0},
            {"number below 8 bytes writes nothing", "z,l=6", "10\n9\n2\n", "10\n9\n2\n", OK3, 0},
            {"number in a tab column", "s=2,t=\\t,z", "a\t30\nb\t4\nc\t200\n",
             "b\t4\na\t30\nc\t200\n", OK3, 0},
            {"date", "d", "1.1.2000\n31.12.1999\nkein Datum\n",
             "kein Datum\n31.12.1999\n1.1.2000\n", OK3, 0},
            {"date in ISO form", "d", "2000-01-02\n1999-12-31\n2000-01-01\n",
             "1999-12-31\n2000-01-01\n2000-01-02\n", OK3, 0},
            {"roman numeral: only I, V, X; output keeps its case", "r", "xiv\nIX\nXL\nii\n",
             "ii\nIX\nXL\nxiv\n", "RECSORT hat 4 Zeilen sortiert \n", 0},
            {"roman field beginning with a blank is 0", "r", "V\n X\nI\n", " X\nI\nV\n", OK3, 0},
            {"roman upper-cases for later keys of the line", "r,l=8;s=1,l=1", "x\nX\nv\n",
             "v\nx\nX\n", OK3, 0},
            {"call number", "sig", "a-12\nA-9\nb 1\n", "A-9\na-12\nb 1\n", OK3, 0},
            {"call number digits need 9 bytes of room", "sig,l=10", "ab12\nab\n7\n",
             "7\nab12\nab\n", OK3, 0},
            {"ignore case", "i", "b\nB\na\n", "a\nb\nB\n", OK3, 0},
            {"without ignore capitals first", "", "b\nB\na\n", "B\na\nb\n", OK3, 0},
            {"two keys, first ranks", "s=2,l=1;s=1,l=1", "ba\nab\naa\n", "aa\nba\nab\n", OK3, 0},
            {"zahl wins over the other flags", "z,d,r,sig,i", "10\n9\n", "9\n10\n",
             "RECSORT hat 2 Zeilen sortiert \n", 0},
            {"comments and separators", "// erst\n s=2 , l=1 // rest\n;;", "ab\nba\n", "ba\nab\n",
             "RECSORT hat 2 Zeilen sortiert \n", 0},
            {"long and short names", "spalte=2,len=1,tab=\\s", "x b\ny a\n", "y a\nx b\n",
             "RECSORT hat 2 Zeilen sortiert \n", 0},
            {"a NUL ends the line for the keys, not for the output", "",
             bytes("b\0z\na\nb\0a\n", 10), bytes("a\nb\0z\nb\0a\n", 10), OK3, 0},
            {"last line without line end", "", "b\na", "a\nb\n", "RECSORT hat 2 Zeilen sortiert \n",
             0},
            {"a lone CR at the end is dropped", "", "b\na\r", "a\nb\n",
             "RECSORT hat 2 Zeilen sortiert \n", 0},
        });
}

// A parse error logs the code of the failing item and then the general sort178 line, with status 1
// and no output. Escape errors come from the up module, are logged with a slash path, and do not
// stop the run.
TEST(Recsort, Refusals) {
    const std::string in = "b\na\n";
    run_cases(recsort,
              {
                  {"unknown item", "x", in, "", "src\\sort503__fehler\nsrc\\sort178 Fehler \n", 1},
                  {"digit", "3", in, "", "src\\sort508fehler\nsrc\\sort178 Fehler \n", 1},
                  {"capital", "S=1", in, "", "src\\sort508fehler\nsrc\\sort178 Fehler \n", 1},
                  {"item without value, then a digit", "s3", in, "",
                   "src\\sort508fehler\nsrc\\sort178 Fehler \n", 1},
                  {"error in a later key", "s=1;l=2;q", in, "",
                   "src\\sort503__fehler\nsrc\\sort178 Fehler \n", 1},
                  {"len below 1", "l=0", in, "", "src\\sort178 Fehler \n", 1},
                  {"column below 1 without separator", "s=0", in, "", "src\\sort178 Fehler \n", 1},
                  {"key lengths overflow", "l=2000000000;l=2000000000", in, "",
                   "src\\sort178 Fehler \n", 1},
                  {"huge numbers saturate", "l=99999999999999999999;l=1", in, "",
                   "src\\sort178 Fehler \n", 1},
                  {"column below 1 with separator: no field", "s=0,t=\\s", in, "b\na\n",
                   "RECSORT hat 2 Zeilen sortiert \n", 0},
                  {"bad escape is reported, parsing goes on", "t=\\o8,s=2", "b\na\n", "b\na\n",
                   "src/up142kein oktalstring\nRECSORT hat 2 Zeilen sortiert \n", 0},
                  {"backslash at the end", "s=1,t=\\", "b\na\n", "a\nb\n",
                   "src/up116backslash am ende\nRECSORT hat 2 Zeilen sortiert \n", 0},
              });
    Sort::reset_prozess_werte();
    // No input at all is reported as missing in/out files, with status 1.
    ToolResult r = run_tool(recsort, "", ToolInput::none());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.protokoll, "src\\sort193RECSORT ein/aus file fehlen \n");
    // The control string is checked before the input.
    r = run_tool(recsort, "x", ToolInput::none());
    EXPECT_EQ(r.protokoll, "src\\sort503__fehler\nsrc\\sort178 Fehler \n");
}

// Each case pairs an input form with the flag passed as run_tool's fourth argument; the sorted
// result is the same whichever way the flag is set.
TEST(Recsort, TypedInputAndTemporaryOutput) {
    Sort::reset_prozess_werte();
    struct T {
        ToolInput ein;
        bool datei;
        std::string aus;
    } cases[] = {
        // Typed text keeps a CR: only the file reader drops it.
        {ToolInput::typed("b\r\na"), false, "a\nb\r\n"},
        {ToolInput::typed("b\na\n"), true, "a\nb\n"},
        {ToolInput::file("b\r\na"), false, "a\nb\n"},
        {ToolInput::typed("\n\nb\n"), false, "\n\nb\n"},
    };
    for (const T& c : cases) {
        ToolResult r = run_tool(recsort, "", c.ein, c.datei);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.ausgabe, c.aus);
    }
    // Empty typed text with the flag unset counts as no input at all and gets the missing-file
    // message.
    ToolResult r = run_tool(recsort, "", ToolInput::typed(""), false);
    EXPECT_EQ(r.protokoll, "src\\sort193RECSORT ein/aus file fehlen \n");
}

// The steps run in order without a reset, so each expected output depends on the direction the
// step before left. "ab" turns descending, "s=1,l=5" has no direction item and stays descending,
// TITSORT keeps it (1b before 1a), and "s=1;auf" turns back. For the values, ab=1 and auf=0 give
// descending while ab=0 and auf=7 give ascending.
TEST(Sort, DirectionKeptFromRunToRun) {
    Sort::reset_prozess_werte();
    struct Step {
        ToolEntry entry;
        std::string steuer;
        std::string ein;
        std::string aus;
    } steps[] = {
        {recsort, "", "b\na\nc\n", "a\nb\nc\n"},
        {recsort, "ab", "b\na\nc\n", "c\nb\na\n"}, // 'ab' alone is one key
        {recsort, "s=1,l=5", "b\na\nc\n", "c\nb\na\n"},
        {titsort, "kat=1", "1b\n\n1a\n\n", "1b\n\n1a\n\n"},
        {recsort, "s=1;auf", "b\na\nc\n", "a\nb\nc\n"}, // wherever it stands
        {recsort, "ab=1", "b\na\n", "b\na\n"},
        {recsort, "ab=0", "b\na\n", "a\nb\n"},
        {recsort, "auf=0", "b\na\n", "b\na\n"},
        {recsort, "auf=7", "b\na\n", "a\nb\n"},
        // A failing control string still sets the direction.
        {recsort, "ab;x", "b\na\n", ""},
        {recsort, "", "b\na\n", "b\na\n"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.steuer);
        ToolResult r = run_tool(s.entry, s.steuer, ToolInput::file(s.ein));
        EXPECT_EQ(r.ausgabe, s.aus);
    }
    // Equal keys keep their input order in the descending direction too.
    ToolResult r = run_tool(recsort, "l=1", ToolInput::file("ab\nb\naa\n"));
    EXPECT_EQ(r.ausgabe, "b\nab\naa\n");
    Sort::reset_prozess_werte();
}

// Each row gives the text, the byte limit passed to roem_wert, the value it must return and the
// text afterwards, since the letters it reads are upper-cased in place. "xiv" with a limit of 2
// reads only "xi", giving 11 and "XIv". Leading blanks are skipped here ("  xl" is 40), although
// RECSORT's key for a field that begins with a blank is 0.
TEST(Sort, RomanNumerals) {
    struct R {
        std::string text;
        int32_t max;
        int32_t wert;
        std::string danach;
    } cases[] = {
        {"XIV", 3, 14, "XIV"},
        {"IX", 2, 9, "IX"},
        {"IIX", 3, 8, "IIX"},
        {"MCMXCIV", 7, 1994, "MCMXCIV"},
        {"", 0, 0, ""},
        {"xiv ab", 6, 14, "XIV ab"},
        {"  xl", 4, 40, "  XL"},
        {"xiv", 2, 11, "XIv"},
        {"mmxxvi", 6, 2026, "MMXXVI"},
        {"IVX", 3, 6, "IVX"},
    };
    for (R& c : cases) {
        SCOPED_TRACE(c.text);
        std::string t = c.text;
        // A bounded copy: the numeral must not be read past max.
        std::vector<char> buf(t.begin(), t.end());
        // 'Q' is not a numeral, so a read past the text stops there, and the empty case still has
        // a byte behind data().
        buf.push_back('Q');
        EXPECT_EQ(Sort::roem_wert(buf.data(), c.max), c.wert);
        // Only the text's own bytes are compared, so the added 'Q' is left out.
        EXPECT_EQ(std::string(buf.data(), t.size()), c.danach);
    }
}

// The default key length is 20. Number keys take eight digits: "42abc" gives "00000042" and 12
// zero bytes, "-5" gives "-0000005", and 99999999999 saturates at 2147483647. A call number
// becomes upper-case letters followed by eight-digit groups, as "a-12" gives "A00000012".
TEST(Sort, KeyPartsAsBytes) {
    // The exact key bytes, fill included (RECSORT fills with zero bytes).
    struct K {
        std::string steuer;
        std::string zeile;
        std::string key;
    } cases[] = {
        {"s=2,t=\\s", "abc xyz 123", "xyz" + std::string(17, ' ')},
        {"s=4,t=\\s", "abc xyz 123", std::string(20, '\0')},
        {"z", "42abc", "00000042" + std::string(12, '\0')},
        {"z,l=9", "-5", std::string("-0000005\0", 9)},
        {"z,l=20", "99999999999", "2147483647" + std::string(10, '\0')},
        {"d", "kein Datum", "00000000" + std::string(12, '\0')},
        {"d,l=4", "1.1.2000", "0073"},
        {"r", "xiv", "00000014" + std::string(12, '\0')},
        {"sig", "a-12", "A00000012" + std::string(11, '\0')},
        {"sig", "Ab 12-3", "AB 0000001200000003" + std::string(1, '\0')},
        {"i", "abc", "ABC" + std::string(17, ' ')},
        {"s=3,l=4", "abcdef", "cdef"},
    };
    for (const K& c : cases) {
        SCOPED_TRACE(c.steuer + " / " + c.zeile);
        Sort s;
        // Each control string here must parse (return 0) into exactly one key, so felder[0] is the
        // whole key.
        ASSERT_EQ(s.get_sortierfelder(c.steuer.c_str()), 0);
        ASSERT_EQ(s.felder.size(), 1u);
        // The buffer starts as zero bytes, so any byte zeilen_schluessel leaves unwritten shows up
        // as '\0' in the expected key; text keys write their own blank fill.
        std::string key(static_cast<size_t>(s.felder[0].len), '\0');
        std::string zeile = c.zeile;
        s.zeilen_schluessel(&key[0], &zeile[0], zeile.size(), s.felder[0]);
        EXPECT_EQ(key, c.key);
    }
    Sort::reset_prozess_werte();
}

TEST(Sort, KeyTableFile) {
    // A key table has one line per record with the key bytes up to the first zero byte. In RECSORT
    // the lines follow the input order and are left-aligned.
    TempDir dir;
    const std::string sk = dir.path() + "/keys.txt";
    Sort::reset_prozess_werte();

    // RECSORT: input order, left-aligned, cut at the first zero byte.
    ToolResult r = run_tool(recsort, "sk=" + sk + ";s=1,l=10", ToolInput::file("bb\na\n"));
    EXPECT_EQ(r.ausgabe, "a\nbb\n");
    // 'sk' alone is a key of its own (column 1, 20 bytes) before s=1,l=10.
    EXPECT_EQ(TempDir::read(sk), "bb" + std::string(18, ' ') + "bb" + std::string(8, ' ') + "\n" +
                                     "a" + std::string(19, ' ') + "a" + std::string(9, ' ') + "\n");
    // The name is kept: the next run writes the file again.
    r = run_tool(recsort, "z,l=10", ToolInput::file("42abc\n7\nx\n"));
    EXPECT_EQ(r.ausgabe, "x\n7\n42abc\n");
    // The number keys end in zero bytes, so only "00000042" and the like are written, padded with
    // blanks to the ten-byte key length.
    EXPECT_EQ(TempDir::read(sk), "00000042  \n00000007  \n00000000  \n");
    // A line without its column keeps zero fill: an empty key text.
    r = run_tool(recsort, "s=2,t=\\s,l=3;s=1,l=2", ToolInput::file("a b\nc\n"));
    // Line "c" has no column 2, so its key starts with a zero byte and the whole table line is
    // five blanks; its second key "c " is never written.
    EXPECT_EQ(TempDir::read(sk), "b  a \n     \n");

    // TITSORT: sorted order, right-aligned.
    const std::string titel = "3000 Meier\n4000 B\n\n3000 Adam\n\n4000 Ohne\n\n";
    r = run_tool(titsort, "kat=3000,s=6,l=8", ToolInput::file(titel));
    EXPECT_EQ(r.ausgabe, "4000 Ohne\n\n3000 Adam\n\n3000 Meier\n4000 B\n\n");
    // TITSORT writes in sorted order and right-aligns to the total key length; "Ohne" has no 3000
    // line, so its blank-filled key is eight blanks.
    EXPECT_EQ(TempDir::read(sk), "        \nAdam    \nMeier   \n");
    r = run_tool(titsort, "kat=3000,s=6,z,l=10", ToolInput::file("3000 42\n\n3000 7\n\n"));
    EXPECT_EQ(TempDir::read(sk), "  00000007\n  00000042\n");
    r = run_tool(titsort, "kat=4000,s=6,r,l=9;k=3000,s=6,l=2",
                 ToolInput::file("3000 ab\n4000 xi\n\n3000 cd\n4000 ix\n\n"));
    EXPECT_EQ(r.ausgabe, "3000 cd\n4000 ix\n\n3000 ab\n4000 xi\n\n");
    // The Roman key "00000009" is followed by a zero byte, so the second key is cut off and each
    // line is three blanks and eight digits, eleven bytes in all; ix (9) sorts before xi (11).
    EXPECT_EQ(TempDir::read(sk), "   00000009\n   00000011\n");

    // 'sk' without a value names the file "stdout".
    Sort s;
    // schluesseldatei is read without an instance because the name is shared, not held in s.
    ASSERT_EQ(s.get_sortierfelder("sk"), 0);
    EXPECT_EQ(Sort::schluesseldatei(), "stdout");
    // Clears the "stdout" name so later tests do not write a key table.
    Sort::reset_prozess_werte();
}

TEST(Sort, KeyTableNeverOverwritesTheInputOrOutput) {
    TempDir dir;
    const std::string name = dir.file("data.txt", "b\na\n");
    // Hook passed to run_tool that sets p.ein to the same file that sk names.
    auto input_is = [&](Parameter& p) { p.ein = std::fopen(name.c_str(), "rb"); };
    Sort::reset_prozess_werte();
    // The input is refused as a write would fail: the run reads it again.
    ToolResult r = run_tool(recsort, "sk=" + name, ToolInput::file(""), true, input_is);
    // Status 1 with the code-190 write error, and the data file keeps its bytes.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.protokoll.find("190 Schreibfehler Schluesseldatei"), std::string::npos);
    EXPECT_EQ(TempDir::read(name), "b\na\n");

    const std::string t = dir.file("titel.txt", "2\n\n1\n\n");
    auto titel_is = [&](Parameter& p) { p.ein = std::fopen(t.c_str(), "rb"); };
    // TITSORT refuses the same setup with its own code, 300.
    r = run_tool(titsort, "sk=" + t + ";s=1", ToolInput::file(""), true, titel_is);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.protokoll.find("300 Schreibfehler Schluesseldatei"), std::string::npos);
    EXPECT_EQ(TempDir::read(t), "2\n\n1\n\n");

    // The output file is spared too.
    const std::string out = dir.file("out.txt", "");
    auto output_is = [&](Parameter& p) { p.aus = std::fopen(out.c_str(), "wb"); };
    // Here the run succeeds (status 0) and the output file holds only the sorted lines.
    r = run_tool(recsort, "sk=" + out, ToolInput::file("b\na\n"), true, output_is);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(TempDir::read(out), "a\nb\n");

    // A key table that cannot be opened is skipped.
    r = run_tool(recsort, "sk=" + dir.path() + "/fehlt/keys.txt", ToolInput::file("b\na\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.ausgabe, "a\nb\n");
    Sort::reset_prozess_werte();
}

TEST(Titsort, Cases) {
    // Records end at an empty line; kat or k picks the record's line with that category prefix, s
    // is a column within it, and a record without the line sorts first with a blank key.
    const std::string titel =
        "3000 Meier\n4000 Titel B\n\n3000 Adam\n4000 Titel A\n\n4000 Ohne\n\n";
    const std::string ok3 = "TITSORT hat 3 Titel sortiert \n";
    run_cases(
        titsort,
        {
            {"by author; records without one first", "kat=3000,s=6,l=30", titel,
             "4000 Ohne\n\n3000 Adam\n4000 Titel A\n\n3000 Meier\n4000 Titel B\n\n", ok3, 0},
            {"by title", "k=4000", titel,
             "4000 Ohne\n\n3000 Adam\n4000 Titel A\n\n3000 Meier\n4000 Titel B\n\n", ok3, 0},
            {"first line without kat", "s=1", titel,
             "3000 Adam\n4000 Titel A\n\n3000 Meier\n4000 Titel B\n\n4000 Ohne\n\n", ok3, 0},
            {"descending, two keys", "k=4000,l=1;k=3000,s=6,ab", titel,
             "3000 Meier\n4000 Titel B\n\n3000 Adam\n4000 Titel A\n\n4000 Ohne\n\n", ok3, 0},
            {"number key with blank fill", "k=3000,s=6,z,l=10", "3000 10\n\n3000 9\n\n3000 x\n\n",
             "3000 x\n\n3000 9\n\n3000 10\n\n", ok3, 0},
            {"last record without line end; CR LF dropped", "s=1", "b\r\nx\r\n\r\na",
             "a\n\nb\nx\n\n", "TITSORT hat 2 Titel sortiert \n", 0},
            {"a second empty line ends the input", "s=1", "b\n\n\na\n\n", "b\n\n",
             "TITSORT hat 1 Titel sortiert \n", 0},
            {"an empty first line: no records", "s=1", "\nb\n\n", "",
             "TITSORT hat 0 Titel sortiert \n", 0},
            {"no keys", "", titel, "", "src\\sort294 was soll sortieren? \n", 1},
            {"only comments", "// nichts\n", titel, "", "src\\sort294 was soll sortieren? \n", 1},
            {"parse error", "k=3000,x", titel, "", "src\\sort503__fehler\nsrc\\sort291 Fehler \n",
             1},
            {"refused key", "l=0", titel, "", "src\\sort291 Fehler \n", 1},
            {"tab column of the kat line", "k=3000,t=\\s,s=2", "3000 b x\n\n3000 a\n\n",
             "3000 a\n\n3000 b x\n\n", "TITSORT hat 2 Titel sortiert \n", 0},
            {"call number", "sig", "B-2\n\nb-10\n\na\n\n", "a\n\nB-2\n\nb-10\n\n", ok3, 0},
        });
    // TITSORT needs both a file input and the file output flag. Typed input fails as well, and
    // with no input the bad control string "x" still gets this message, so TITSORT checks its
    // files before parsing, unlike RECSORT.
    const std::string missing = "src\\sort282 Titsort benötigt Ein- und Ausgabedatei !!! \n";
    ToolResult r = run_tool(titsort, "s=1", ToolInput::file(titel), false);
    EXPECT_EQ(r.protokoll, missing);
    EXPECT_EQ(r.status, 1);
    r = run_tool(titsort, "s=1", ToolInput::typed(titel), true);
    EXPECT_EQ(r.protokoll, missing);
    r = run_tool(titsort, "x", ToolInput::none(), true);
    EXPECT_EQ(r.protokoll, missing);
}

namespace {

std::string zufallszeile(std::mt19937& rng) {
    // The literal holds an explicit '\0' and a non-ASCII byte besides its own terminator.
    static const char zeichen[] = "abcAB XIVxiv0123456789-.\t\0\xe4";
    // sizeof counts the terminator, so the upper bound sizeof - 2 picks every explicit byte, the
    // embedded '\0' included, but never the terminator.
    std::uniform_int_distribution<int> laenge(0, 30), wahl(0, sizeof zeichen - 2);
    std::string z;
    int n = laenge(rng);
    for (int i = 0; i < n; ++i) z.push_back(zeichen[wahl(rng)]);
    return z;
}

// The keys of one line, built by the key functions on their own.
std::string schluessel_von(Sort& s, std::string zeile, char fuellung) {
    std::string key;
    for (const Sortierfeld& f : s.felder) {
        std::string teil(static_cast<size_t>(f.len), fuellung);
        s.zeilen_schluessel(&teil[0], &zeile[0], zeile.size(), f);
        key += teil;
    }
    return key;
}

std::vector<std::string> zeilen_von(const std::string& text) {
    // Reads through Quelle, the same line reader the tool uses, so CR LF and a last line without
    // its end are handled the same way.
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    std::vector<std::string> out;
    std::string line;
    Quelle q(f);
    while (q.zeile(line) == Quelle::GELESEN) out.push_back(line);
    std::fclose(f);
    return out;
}

} // namespace

TEST(Recsort, RandomInputComesOutAsAPermutationInKeyOrder) {
    std::mt19937 rng(4711);
    std::string ein;
    // Every third line, starting with the first, ends in CR LF.
    for (int i = 0; i < 3000; ++i) ein += zufallszeile(rng) + (i % 3 ? "\n" : "\r\n");
    const std::vector<std::string> eingabe = zeilen_von(ein);
    const char* steuer[] = {
        "",          "s=3,l=5", "s=2,t=\\t", "t=\\t,s=2,l=9",      "z",  "d",
        "r,l=8;l=3", "sig",     "i,l=4",     "s=2,l=1;z;s=1,l=30", "ab", "ab;s=2,t=-,l=12"};
    for (const char* st : steuer) {
        SCOPED_TRACE(st);
        Sort::reset_prozess_werte();
        ToolResult r = run_tool(recsort, st, ToolInput::file(ein));
        ASSERT_EQ(r.status, 0);
        std::vector<std::string> aus = zeilen_von(r.ausgabe);
        // The output length must equal the sum of the line lengths read back, so no byte may fall
        // outside a line.
        ASSERT_EQ(r.ausgabe.size(), [&] {
            size_t n = 0;
            for (const std::string& z : aus) n += z.size();
            return n;
        }());
        // Sorted copies compared as wholes prove the output is a permutation of the input lines.
        std::vector<std::string> a = aus, b = eingabe;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        ASSERT_TRUE(a == b);
        Sort s;
        ASSERT_EQ(s.get_sortierfelder(st), 0);
        // An empty control string sorts by the first 80 bytes, so the check rebuilds that key
        // itself.
        if (s.felder.empty()) s.get_sortierfelder("s=1,l=80");
        // The direction is read after parsing, since "ab" in the control string sets it.
        bool auf = Sort::sortierrichtung() != 0;
        std::string vorher;
        for (size_t i = 0; i < aus.size(); ++i) {
            std::string zeile = aus[i].substr(0, aus[i].size() - 1);
            // The trailing '\n' is cut off and the key is zero-filled, as RECSORT fills.
            std::string key = schluessel_von(s, zeile, '\0');
            if (i > 0) {
                int c = std::memcmp(vorher.data(), key.data(), key.size());
                ASSERT_TRUE(auf ? c <= 0 : c >= 0) << "at line " << i;
            }
            vorher = key;
        }
    }
    Sort::reset_prozess_werte();
}

TEST(Titsort, RandomRecordsComeOutWholeInKeyOrder) {
    std::mt19937 rng(815);
    std::uniform_int_distribution<int> zeilen(1, 5), kat(0, 3);
    // "30" has no blank after it, so lines such as "3000..." may also start with it.
    static const char* kats[] = {"3000 ", "4000 ", "2000 ", "30"};
    std::string ein;
    for (int i = 0; i < 2000; ++i) {
        int n = zeilen(rng);
        for (int k = 0; k < n; ++k) {
            std::string z = kats[kat(rng)] + zufallszeile(rng);
            // Odd lines of a record end in CR LF.
            ein += z + (k % 2 ? "\r\n" : "\n");
        }
        ein += "\n";
    }
    // The records as the record reader reads them.
    FILE* f = std::tmpfile();
    std::fwrite(ein.data(), 1, ein.size(), f);
    std::rewind(f);
    RecordReader rr;
    rr.fp = f;
    std::vector<std::string> records;
    while (rr.read() == 0) records.emplace_back(rr.buf.data(), static_cast<size_t>(rr.size));
    std::fclose(f);
    // The count guards against the reader stopping early and leaving the later checks with almost
    // nothing to compare.
    ASSERT_GT(records.size(), 1000u);

    for (const char* st : {"k=3000,s=6,l=30", "k=4000,s=6,z,l=8", "s=1", "ab;k=30,l=3;k=2000,i"}) {
        SCOPED_TRACE(st);
        Sort::reset_prozess_werte();
        ToolResult r = run_tool(titsort, st, ToolInput::file(ein));
        ASSERT_EQ(r.status, 0);
        std::vector<std::string> aus;
        size_t p = 0;
        while (p < r.ausgabe.size()) {
            // Every output record must end in "\n\n"; a missing one fails here and does not loop
            // on.
            size_t q = r.ausgabe.find("\n\n", p);
            ASSERT_NE(q, std::string::npos);
            aus.push_back(r.ausgabe.substr(p, q + 2 - p));
            p = q + 2;
        }
        std::vector<std::string> a = aus, b = records;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        ASSERT_TRUE(a == b);
        Sort s;
        ASSERT_EQ(s.get_sortierfelder(st), 0);
        bool auf = Sort::sortierrichtung() != 0;
        std::string vorher;
        for (size_t i = 0; i < aus.size(); ++i) {
            std::string text = aus[i];
            std::vector<Titelzeile> z;
            // Splits the record into line views and stops at the empty line that ends it, because
            // find then returns b itself.
            for (size_t b = 0, e; (e = text.find('\n', b)) != b; b = e + 1)
                z.push_back({&text[b], e - b});
            std::string key;
            for (const Sortierfeld& f : s.felder) {
                // The key parts are blank-filled, as TITSORT fills.
                std::string teil(static_cast<size_t>(f.len), ' ');
                s.titel_schluessel(&teil[0], z, f);
                key += teil;
            }
            if (i > 0) {
                int c = std::memcmp(vorher.data(), key.data(), key.size());
                ASSERT_TRUE(auf ? c <= 0 : c >= 0) << "at record " << i;
            }
            vorher = key;
        }
    }
    Sort::reset_prozess_werte();
}

// A key far longer than every line made the key table records x key length
// bytes (4 GiB for "z,l=2147483647" on two lines): keys are cut to what the
// lines can fill, and sort exactly as the short key does.
TEST(Sort, KeysLongerThanEveryLineSortAsTheirShortForm) {
    const struct {
        std::string lang, kurz;
    } paare[] = {
        {"z,l=2147483647", "z,l=21"},
        {"l=999999999,z", "z"},
        {"l=2000000000", "l=80"},
        {"s=2,l=2000000000,i", "s=2,l=80,i"},
        {"sig,l=2000000000", "sig,l=400"},
        {"d,l=2000000000", "d,l=30"},
        {"r,l=2000000000", "r,l=30"},
        {"s=3,l=1000000000;z,l=1000000000", "s=3,l=80;z,l=21"},
        {"t=\\s,s=2,l=1000000000;l=1000000000", "t=\\s,s=2,l=80;l=80"},
        {"ab;l=2000000000,sig", "ab;l=400,sig"},
    };
    // The blank line in the middle gives the lines an empty key in RECSORT and a record boundary
    // in TITSORT.
    const std::string zeilen = "b 12 x\na 3 y\nXIV 1.2.2000 q\nc 12 a\nab12cd7\niv 5.5.1999\n\n"
                               "9 z\n-4 b\nb 12 x\n";
    std::string titel;
    // The bound i + 1 < size stops before the final '\n'.
    for (size_t i = 0; i + 1 < zeilen.size();) {
        size_t lf = zeilen.find('\n', i);
        // Each nonempty line becomes a two-line record with "zweite" as its second line; empty
        // lines are skipped.
        if (lf > i) titel += zeilen.substr(i, lf - i) + "\nzweite\n\n";
        i = lf + 1;
    }
    for (const auto& p : paare) {
        SCOPED_TRACE(p.lang);
        // Both tools must give, for each pair, the same bytes and log from the long key as from
        // its short form.
        for (const ToolEntry& entry : {ToolEntry(recsort), ToolEntry(titsort)}) {
            Sort::reset_prozess_werte();
            ToolResult kurz = run_tool(entry, p.kurz, ToolInput::file(zeilen));
            Sort::reset_prozess_werte();
            ToolResult lang = run_tool(entry, p.lang, ToolInput::file(zeilen));
            EXPECT_EQ(lang.status, 0) << lang.protokoll;
            EXPECT_EQ(lang.ausgabe, kurz.ausgabe);
            EXPECT_EQ(lang.protokoll, kurz.protokoll);
        }
        Sort::reset_prozess_werte();
        ToolResult kurz = run_tool(titsort, p.kurz, ToolInput::file(titel));
        Sort::reset_prozess_werte();
        ToolResult lang = run_tool(titsort, p.lang, ToolInput::file(titel));
        EXPECT_EQ(lang.ausgabe, kurz.ausgabe);
        EXPECT_EQ(lang.protokoll, kurz.protokoll);
    }
    Sort::reset_prozess_werte();
}

// The fast path (a plain key read straight from the input, the multikey
// sort) must give the bytes of the plain one (every key built into the key
// table, one comparison sort) on every input: long common prefixes, all-equal
// keys, keys shorter than their length, fields deep in the line or beyond
// it, NUL bytes, a last line without its line end, both directions, file,
// typed and piped input.
TEST(Sort, MultikeySortGivesThePlainOrder) {
    std::mt19937 rng(2112);
    const char* anfaenge[] = {"Package: ", "Depends: libc6 (>= 2.",     "Description: ", "",
                              "P",         "Package: libreoffice-l10n-"};
    std::string lang, gleich, kurz;
    for (int i = 0; i < 4000; ++i) {
        std::string z = anfaenge[rng() % 6];
        int n = static_cast<int>(rng() % 40);
        for (int k = 0; k < n; ++k) z.push_back("ab \t-0\x01\xe4"[rng() % 8]);
        // About one line in fifty gets a NUL that ends its key early.
        if (rng() % 50 == 0) z.push_back('\0');
        lang += z + (rng() % 9 ? "\n" : "\r\n");
        gleich += "Package: immer dasselbe\n";
        kurz += std::string(1 + rng() % 3, 'x') + "\n";
    }
    std::string satz;
    for (int i = 0; i < 1500; ++i) {
        satz += "Package: p" + std::to_string(rng() % 300) + "\n";
        if (rng() % 3) satz += "Section: s" + std::to_string(rng() % 4) + "\n";
        satz += "\n";
    }
    // The last lines without their line end (one with a CR alone).
    lang.pop_back();
    // The last line of kurz ends in a lone CR instead of '\n'.
    kurz.back() = '\r';
    const char* steuer[] = {"",         "s=1,l=80",        "l=200",    "l=8",  "l=3",
                            "ab",       "s=2,t=\\s",       "i,l=30",   "z",    "s=1,l=9;s=10,l=17",
                            "ab;l=100", "sig,l=40",        "s=3,l=16", "l=16", "s=3,t=\\t,l=12",
                            "s=30,l=9", "ab;s=4,t=-,l=20", "s=12,l=1"};
    // Builds a tool entry that turns the fast path on or off on a fresh Sort, so the only
    // difference between the two runs is schnell.
    auto mit = [](bool schnell, bool titel) {
        return [schnell, titel](Parameter& p) {
            Sort s;
            s.schnell = schnell;
            return titel ? s.titsort(p) : s.recsort(p);
        };
    };
    for (const char* st : steuer) {
        for (const std::string* ein : {&lang, &gleich, &kurz}) {
            SCOPED_TRACE(st);
            std::vector<ToolInput> arten = {ToolInput::file(*ein)};
            // Typed input is added only for kurz, where a CR kept in typed text changes the bytes.
            if (ein == &kurz) arten.push_back(ToolInput::typed(*ein)); // keeps every CR
            for (const ToolInput& art : arten) {
                Sort::reset_prozess_werte();
                ToolResult a = run_tool(mit(true, false), st, art);
                Sort::reset_prozess_werte();
                ToolResult b = run_tool(mit(false, false), st, art);
                EXPECT_EQ(a.status, 0);
                EXPECT_TRUE(a.ausgabe == b.ausgabe);
                EXPECT_EQ(a.protokoll, b.protokoll);
            }
        }
        Sort::reset_prozess_werte();
        // Piped input of 30000 bytes ends with a line that has only a CR and no '\n'.
        const std::string klein = kurz.substr(0, 30000) + "ohne Ende\r";
        ToolResult a = run_tool(mit(true, false), st, ToolInput::piped(klein));
        Sort::reset_prozess_werte();
        ToolResult b = run_tool(mit(false, false), st, ToolInput::piped(klein));
        EXPECT_EQ(a.status, 0);
        EXPECT_TRUE(a.ausgabe == b.ausgabe);
        // TITSORT runs twice: with the plain control string and with the first key set to the
        // Section line.
        std::string tst = std::string("kat=Section,") + st;
        for (const std::string& t : {std::string(st), tst}) {
            SCOPED_TRACE("TITSORT " + t);
            Sort::reset_prozess_werte();
            ToolResult a = run_tool(mit(true, true), t, ToolInput::file(satz));
            Sort::reset_prozess_werte();
            ToolResult b = run_tool(mit(false, true), t, ToolInput::file(satz));
            EXPECT_TRUE(a.ausgabe == b.ausgabe);
            EXPECT_EQ(a.protokoll, b.protokoll);
        }
    }
    Sort::reset_prozess_werte();
}

// Index and key table beyond a large page come from other memory than small
// ones: the fast path must give the plain bytes there too.
TEST(Sort, LargeTablesGiveThePlainOrder) {
    std::mt19937 rng(99);
    std::string zeilen, titel;
    // 140000 lines make the index and the key table large; every seventh line, starting with the
    // first, ends in CR LF.
    for (int i = 0; i < 140000; ++i) {
        std::string z = "Package: lib" + std::to_string(rng() % 40000);
        zeilen += z + (i % 7 ? "\n" : "\r\n");
        // Every other line also becomes a two-line record with a Section line for the TITSORT
        // case.
        if (i % 2 == 0) titel += z + "\nSection: " + std::to_string(rng() % 9) + "\n\n";
    }
    auto mit = [](bool schnell, bool tit) {
        return [schnell, tit](Parameter& p) {
            Sort s;
            s.schnell = schnell;
            return tit ? s.titsort(p) : s.recsort(p);
        };
    };
    const struct {
        const char* steuer;
        bool titsort;
    } faelle[] = {{"s=1,l=80", false},
                  {"ab;s=2,t=\\s,l=4;l=30", false},
                  {"kat=Package,l=20;kat=Section", true}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.steuer);
        const std::string& ein = f.titsort ? titel : zeilen;
        Sort::reset_prozess_werte();
        ToolResult a = run_tool(mit(true, f.titsort), f.steuer, ToolInput::file(ein));
        Sort::reset_prozess_werte();
        ToolResult b = run_tool(mit(false, f.titsort), f.steuer, ToolInput::file(ein));
        EXPECT_EQ(a.status, 0);
        EXPECT_TRUE(a.ausgabe == b.ausgabe);
        EXPECT_EQ(a.protokoll, b.protokoll);
    }
    Sort::reset_prozess_werte();
}
