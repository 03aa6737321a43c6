// ADDSUB: adding texts, cutting bytes, the control-string errors and refusals.
#include "addsub.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// Each run gets a new Addsub, so every case starts from a fresh object.
ToolResult run(const std::string& steuer, const ToolInput& ein, bool datei = true) {
    Addsub a;
    return run_tool([&](Parameter& p) { return a.addsub(p); }, steuer, ein, datei);
}

// The protocol line of a successful run, with the count right-aligned in ten columns: 3 gives nine
// blanks and then 3.
std::string copied(long n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "ADDSUB hat %10ld Bytes kopiert \n", n);
    return buf;
}

} // namespace

// n counts only the input bytes copied and not the added texts: the byte-order mark case writes 6
// bytes but reports 3, and cutting 4 and 4 from 8 bytes reports 0 while still writing the two
// added bytes.
TEST(Addsub, AddAndCut) {
    const struct {
        const char* name;
        std::string steuer, ein, aus;
        long n;
    } cases[] = {
        {"cut a byte-order mark", "subanf=3",
         "\xEF\xBB\xBF"
         "abc",
         "abc", 3},
        {"add a byte-order mark", "addanf=\\EF\\BB\\BF", "abc",
         "\xEF\xBB\xBF"
         "abc",
         3},
        {"unquoted value keeps its blank", "addanf=ab ;subend=1", "xyz", "ab xy", 2},
        {"quoted value and a cut end", "addanf='vor';subend=3", "abcALT", "vorabc", 3},
        {"cut both ends to nothing", "subanf=4;subend=4;addanf=<;addend=>", "12345678", "<>", 0},
        {"empty control string copies", "", "a\0b\n"s, "a\0b\n"s, 4},
        {"blanks and comments between items", " /* c */ subanf=1; // x\n addend=\"!\"", "abc",
         "bc!", 2},
        {"a later item wins", "addend=a;addend=b;subend=1;subend=2", "wxyz", "wxb", 2},
        {"texts end at their first zero byte", "addanf=a\\00b", "x", "ax", 1},
        {"escapes give their first byte", "addanf=\\u00e4", "x", "\xC3x", 1},
        {"double quotes hold ';'", "addend=\";\"", "x", "x;", 1},
    };
    // The protocol must be exactly the copy line, so any extra message makes the case fail.
    for (const auto& c : cases) {
        ToolResult r = run(c.steuer, ToolInput::file(c.ein));
        EXPECT_EQ(r.status, 0) << c.name << "\n" << r.protokoll;
        EXPECT_EQ(r.ausgabe, c.aus) << c.name;
        EXPECT_EQ(r.protokoll, copied(c.n)) << c.name;
    }
}

// A pipe was sized by seeking to its end, which fails: every run refused it.
TEST(Addsub, PipeInputIsCutAsAStream) {
    const struct {
        std::string steuer, ein, aus;
        long n;
    } cases[] = {
        {"subanf=3",
         "\xEF\xBB\xBF"
         "abc",
         "abc", 3},
        {"addanf=<;addend=>;subanf=1;subend=2", "abcdef", "<bcd>", 3},
        {"subanf=4;subend=4", "12345678", "", 0},
        {"subend=5", std::string(70000 / 2, 'x') + "12345", std::string(70000 / 2, 'x'), 35000},
        {"", "a\0b"s, "a\0b"s, 3},
    };
    // A pipe cannot be sized in advance, yet subend still cuts the last bytes: 35005 bytes with
    // subend=5 give the 35000 x's. Every input stays under the 65536-byte limit of pipe_with.
    for (const auto& c : cases) {
        ToolResult r = run(c.steuer, ToolInput::piped(c.ein));
        EXPECT_EQ(r.status, 0) << c.steuer << "\n" << r.protokoll;
        EXPECT_EQ(r.ausgabe, c.aus) << c.steuer;
        EXPECT_EQ(r.protokoll, copied(c.n)) << c.steuer;
    }
    // Cutting 3 and 3 from 5 bytes leaves a length below zero, which is refused with status 1, the
    // same as for a file.
    ToolResult r = run("subanf=3;subend=3", ToolInput::piped("12345"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.protokoll, "src\\addsub49 len <= 0 \n");
}

TEST(Addsub, LargeInputIsCopiedWhole) {
    std::string in;
    // Casting i*7 to char cycles through every byte value, so zero and high bytes appear all
    // through the input.
    for (int i = 0; i < 700000; ++i) in.push_back(static_cast<char>(i * 7));
    ToolResult r = run("subanf=5;subend=6", ToolInput::file(in));
    EXPECT_EQ(r.status, 0);
    // 700000 minus 5 minus 6 leaves 699989 bytes. EXPECT_TRUE rather than EXPECT_EQ keeps a
    // failure from printing both strings.
    EXPECT_TRUE(r.ausgabe == in.substr(5, in.size() - 11));
    EXPECT_EQ(r.protokoll, copied(static_cast<long>(in.size()) - 11));
}

TEST(Addsub, Errors) {
    const struct {
        const char* name;
        std::string steuer, ein, prot;
    } cases[] = {
        {"too much to cut", "subanf=4;subend=4", "123456", "src\\addsub49 len <= 0 \n"},
        {"huge counts saturate instead of wrapping", "subanf=99999999999999999999999;subend=1",
         "123456", "src\\addsub49 len <= 0 \n"},
        {"huge end count", "subend=9223372036854775807", "123", "src\\addsub49 len <= 0 \n"},
        {"subanf without a digit", "subanf=x", "abc",
         "src\\addsub87 fehler\nsrc\\addsub42 Fehler \n"},
        {"subend without a digit", "subend=", "abc",
         "src\\addsub96 fehler\nsrc\\addsub42 Fehler \n"},
        {"unknown item", "subanf=1;foo=1", "abc",
         "src\\addsub102 fehler .foo=1.\nsrc\\addsub42 Fehler \n"},
        {"unclosed comment", "/* x", "abc",
         "src\\addsub102 fehler ./* x.\nsrc\\addsub42 Fehler \n"},
        {"unclosed quote", "addend='abc", "abc",
         "src\\addsub116quotierung nicht paarig\nsrc\\addsub82 fehler\nsrc\\addsub42 Fehler \n"},
        {"wrong escape in a quoted value", "addanf='\\o8'", "abc",
         "src/up142kein oktalstring\nsrc\\addsub123quotierung nicht paarig\n"
         "src\\addsub76 fehler\nsrc\\addsub42 Fehler \n"},
        {"wrong escape in an unquoted value", "addanf=\\o8", "abc",
         "src/up142kein oktalstring\nsrc\\addsub149backslash fehler\n"
         "src\\addsub76 fehler\nsrc\\addsub42 Fehler \n"},
    };
    // Each error gives status 1 and no output, and its protocol runs from the most specific
    // message to the closing addsub42 Fehler line.
    for (const auto& c : cases) {
        ToolResult r = run(c.steuer, ToolInput::file(c.ein));
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.ausgabe, "") << c.name;
        EXPECT_EQ(r.protokoll, c.prot) << c.name;
    }
}
