// CHARCON: rule forms, chains, the block boundary, errors, and the built-in
// code-page conversions.
#include "charcon.h"
#include "charcon_tables.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using namespace std::string_literals;

// Formats CHARCON's three-line report with each count right-aligned in ten columns. For example,
// summary(3, 1, 2) reports 3 input bytes, 1 replacement and 2 output bytes.
std::string summary(long in, long rules, long out) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "eingabe_anz %10ld\nCHARCON hat %10ld Strings konvertiert\nausgabe_anz %10ld\n",
                  in, rules, out);
    return buf;
}

struct Case {
    const char* name;
    std::string steuer;
    std::string ein;
    std::string aus;
    std::string prot; // empty: the summary of the rule run
    int status;
    // The number of replacements the report should show. It is read only when prot is empty.
    long rules;
};

// Runs CHARCON on a file input with Parameter::invers set. The default 0 applies rules from left
// to right.
ToolResult run(const std::string& steuer, const std::string& ein, int32_t invers = 0) {
    return run_tool(charcon, steuer, ToolInput::file(ein), true,
                    [&](Parameter& p) { p.invers = invers; });
}

// Runs CHARCON with no rules and typ picking a built-in conversion. The pairs used below are
// 21/20, 23/22 and 25/24, each going into UTF-8 and back.
ToolResult convert(int32_t typ, const std::string& ein) {
    return run_tool(charcon, "", ToolInput::file(ein), true, [&](Parameter& p) { p.typ = typ; });
}

// Copies exactly len bytes of a table entry, so entries with zero bytes or of length 0 compare as
// whole strings.
std::string text_of(const CodeText& c) {
    return std::string(reinterpret_cast<const char*>(c.bytes), c.len);
}

} // namespace

TEST(Charcon, Rules) {
    const Case cases[] = {
        {"byte rule and quoted two-byte rule", "a=A;\n'ä'=ae;\n", "abc\nä\n", "Abc\nae\n", "", 0,
         2},
        {"first rule entered wins", "ab=1;\nabc=2;\n", "abc", "1c", "", 0, 1},
        {"single byte then a longer rule on the same byte", "a=b;\nab=X;\n", "ab", "bb", "", 0, 1},
        {"comment behind the last ';' without line end", "x=y; rest of line", "axa", "aya", "", 0,
         1},
        {"a comment ends at the line end only", "x=y; z=w;\nz=v;", "xz", "yv", "", 0, 2},
        {"empty to text deletes", "x=;", "axbx", "ab", "", 0, 2},
        {"elements are joined, separators dropped", "a b  c = x\ty;", "abc-abc", "xy-xy", "", 0, 2},
        {"quotes hold blanks, ';' and '='", "'a;b'=\"= \";", "a;b", "= ", "", 0, 1},
        {"escapes: blank, hex, code point with all its bytes", "\\s=_;\n\\x41=B;\n\\u00e4=ae;",
         "A ä", "B_ae", "", 0, 3},
        {"zero bytes in rules and input", "\\00=\\01\\00;", "a\0b"s, "a\1\0b"s, "", 0, 1},
        {"a rule may run over lines", "ab\n=\ncd;", "xab", "xcd", "", 0, 1},
        {"a from text at the end of the text ends the rules", "a=b;\nxyz", "axyz", "bxyz", "", 0,
         1},
        {"no rules copy the input", "", "data\n", "data\n", "", 0, 0},
        {"a from text cut off by the end of the input", "abc=X;", "xab", "xab", "", 0, 0},
        {"unterminated quote", "a=b;\n'abc", "x", "",
         "src\\charcon391 quotierung nicht paarig c\nsrc\\charcon208init fehler\n", 1, 0},
        {"wrong escape in a quoted element", "'\\o8'=x;", "x", "",
         "src/up142kein oktalstring\nsrc\\charcon397Backslash fehler\nsrc\\charcon208init fehler\n",
         1, 0},
        {"wrong escape in an unquoted element", "\\o8=x;", "x", "",
         "src/up142kein oktalstring\nsrc\\charcon416Backslash fehler\nsrc\\charcon208init fehler\n",
         1, 0},
        {"empty from text is refused", "=x;", "abc", "", "src\\charcon208init fehler\n", 1, 0},
        {"rule errors come before the empty input", "'x", "", "",
         "src\\charcon391 quotierung nicht paarig x\nsrc\\charcon208init fehler\n", 1, 0},
        {"empty input", "a=b;", "", "", "Eingabedatei ist leer!\n", 1, 0},
    };
    // Unless a case gives its own report, the expected report comes from the input size, the rule
    // count and the expected output size. For example, "first rule entered wins" has 3 input
    // bytes, 1 replacement and the 2-byte output "1c", which gives summary(3, 1, 2).
    for (const Case& c : cases) {
        ToolResult r = run(c.steuer, c.ein);
        std::string prot = c.prot.empty() ? summary(static_cast<long>(c.ein.size()), c.rules,
                                                    static_cast<long>(c.aus.size()))
                                          : c.prot;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.ausgabe, c.aus) << c.name;
        EXPECT_EQ(r.protokoll, prot) << c.name;
    }
}

TEST(Charcon, InversAppliesRulesRightToLeft) {
    // The rules are turned round, so "A" becomes "a" and "ae" becomes the two bytes of the 'ä'
    // literal.
    ToolResult r = run("a=A;\n'ä'=ae;\n", "Abc\nae\n", 1);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.ausgabe, "abc\nä\n");
    // Input "Abc\nae\n" is 7 bytes, and so is the output, because the 'ä' literal is two bytes.
    // Both rules fired once.
    EXPECT_EQ(r.protokoll, summary(7, 2, 7));

    // A deletion rule turned round would match nothing and never move on.
    r = run("x=;", "abc", 1);
    // Turning "x=;" round gives an empty from text, which init refuses, so status is 1 and nothing
    // is written.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.protokoll, "src\\charcon208init fehler\n");
}

TEST(Charcon, FromTextAcrossTheBlockBoundary) {
    // Matches straddle the end of the first input block (64 KiB) and byte
    // 1,000,000, with zero bytes right beside them.
    for (const size_t B : {size_t(1) << 16, size_t(1000000)}) {
        // The input is B+20 bytes of 'z', so both matches and their zero bytes lie near the end of
        // a block.
        std::string in(B + 20, 'z');
        in[B - 3] = '\0';
        // "abcd" takes bytes B-2 to B+1, with zero bytes at B-3 and B+2 beside it.
        in.replace(B - 2, 4, "abcd"); // 'ab' before the boundary, 'cd' behind it
        in[B + 2] = '\0';
        in.replace(B + 10, 3, "abc");
        // "abcd" is listed first, so it wins at B-2 even though "abc" also matches there. At B+10
        // only "abc" matches.
        ToolResult r = run("abcd=<1>;\nabc=<2>;\n", in);
        std::string want = in;
        // The later match is replaced first. "<1>" shortens the text by one byte, so doing it
        // first would move the match at B+10.
        want.replace(B + 10, 3, "<2>");
        want.replace(B - 2, 4, "<1>");
        EXPECT_EQ(r.status, 0) << B;
        // The size is asserted first, and the contents are compared with EXPECT_TRUE, so a failure
        // doesn't print megabyte strings.
        ASSERT_EQ(r.ausgabe.size(), want.size()) << B;
        EXPECT_TRUE(r.ausgabe == want) << B;
        EXPECT_EQ(r.protokoll,
                  summary(static_cast<long>(in.size()), 2, static_cast<long>(want.size())))
            << B;
    }
}

TEST(Charcon, FromTextLongerThanTheBuffer) {
    // lang is 1,200,001 bytes. kurz is lang without its last 5 bytes, a prefix that must stay
    // unmatched even though it runs on almost to the end.
    const std::string lang = "q" + std::string(1200000, 'r');
    const std::string kurz = lang.substr(0, lang.size() - 5);
    // Only the two full copies of lang match. The separators x, y and z and the short copy pass
    // through unchanged.
    std::string in = "x" + lang + "y" + kurz + "z" + lang;
    ToolResult r = run("'" + lang + "'=L;", in);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.ausgabe == "xLy" + kurz + "zL") << r.ausgabe.size();
}

TEST(Charcon, CodePagesRoundTripEveryByte) {
    // Builds all 256 byte values in order. Bytes below 0x80 must pass unchanged; each other byte
    // must become its table entry. Converting back must restore all 256, and both directions
    // report 256 characters.
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const struct {
        int32_t to_utf, from_utf;
        const CodeText* table;
    } pages[] = {{21, 20, cp850_table}, {23, 22, win1252_table}, {25, 24, iso8859_15_table}};
    for (const auto& pg : pages) {
        ToolResult u = convert(pg.to_utf, all);
        std::string want;
        for (int b = 0; b < 256; ++b)
            want += b < 0x80 ? std::string(1, static_cast<char>(b)) : text_of(pg.table[b]);
        EXPECT_EQ(u.status, 0);
        EXPECT_TRUE(u.ausgabe == want) << pg.to_utf;
        EXPECT_EQ(u.protokoll, "256 Zeichen konvertiert\n");
        // Converts the UTF-8 output back, so each table entry must map to exactly one byte.
        ToolResult back = convert(pg.from_utf, u.ausgabe);
        EXPECT_EQ(back.status, 0);
        EXPECT_TRUE(back.ausgabe == all) << pg.from_utf;
        EXPECT_EQ(back.protokoll, "256 Zeichen konvertiert\n");
    }
}

TEST(Charcon, CodeTableEntries) {
    const struct {
        const CodeText* table;
        int byte;
        std::string utf8;
    } cases[] = {
        {cp850_table, 0x80, "Ç"},
        {cp850_table, 0x84, "ä"},
        {cp850_table, 0x9B, "ø"},
        {cp850_table, 0xB0, "░"},
        {cp850_table, 0xD5, "ı"},
        {cp850_table, 0xF2, "‗"},
        {cp850_table, 0xFF, "\xC2\xA0"},
        {win1252_table, 0x80, "€"},
        {win1252_table, 0x9F, "Ÿ"},
        {win1252_table, 0x81, "\xEC\xBA\x80"},
        {win1252_table, 0x8D, "\xEC\xBA\x81"},
        {win1252_table, 0x8F, "\xEC\xBA\x82"},
        {win1252_table, 0x90, "\xEC\xBA\x83"},
        {win1252_table, 0x9D, "\xEC\xBA\x8B"},
        {iso8859_15_table, 0x80, "\xC2\x80"},
        {iso8859_15_table, 0x9F, "\xC2\x9F"},
        {iso8859_15_table, 0xA4, "€"},
        {iso8859_15_table, 0xA6, "Š"},
        {iso8859_15_table, 0xBE, "Ÿ"},
        {iso8859_15_table, 0xE4, "ä"},
        {cp850_table, 0x00, ""},
        {win1252_table, 0x41, "A"},
    };
    // std::hex prints the failing byte in hex in the message.
    for (const auto& c : cases) EXPECT_EQ(text_of(c.table[c.byte]), c.utf8) << std::hex << c.byte;
}

TEST(Charcon, Utf8ToEightBitsOfOddInput) {
    const struct {
        int32_t typ;
        std::string in, out;
        int count;
    } cases[] = {
        {20, "€", "\\[20ac]", 1}, // not in CP850
        {24, "€ä", "\xA4\xE4", 2},
        {24, "\xC4\x80", "\\[100]", 1},      // two-byte, at least 2 digits
        {24, "\xE2\x82\xAD", "\\[20ad]", 1}, // three-byte, at least 4 digits
        {24, "\xC3\x41", "\\[ffffffff]", 1}, // no continuation byte
        {24, "\xC1\x81", "\\[41]", 1},       // overlong forms pass
        {24, "\x80", "ERR", 1},
        {24, "\xE0\xA0\x80", "ERRERRERR", 3}, // E0 begins no sequence here
        {24, "\xF0\x9F\x98\x80", "ERRERRERRERR", 4},
        {24, "a\xC3", "a", 2}, // cut off at the end: dropped
        {24, "a\xE2\x82", "a", 2},
        {22, "\xEC\xBA\x8B", "\x9D", 1}, // a stand-in comes back
        {24, "", "", 0},
    };
    // The reported count includes bytes turned into error text and bytes cut off at the end. For
    // example, "a\xC3" counts 2 characters but writes only "a".
    for (const auto& c : cases) {
        ToolResult r = convert(c.typ, c.in);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.ausgabe, c.out) << c.in;
        EXPECT_EQ(r.protokoll, std::to_string(c.count) + " Zeichen konvertiert\n") << c.in;
    }
}

TEST(Charcon, Utf8ToCodepoint) {
    // Invalid input gives 0xFFFFFFFF: a lead byte with no continuation, a lead byte out of range,
    // and empty input.
    EXPECT_EQ(utf8_to_codepoint("A"), 0x41u);
    EXPECT_EQ(utf8_to_codepoint("ä"), 0xE4u);
    EXPECT_EQ(utf8_to_codepoint("€"), 0x20ACu);
    EXPECT_EQ(utf8_to_codepoint("\xF0\x9F\x98\x80"), 0x1F600u);
    EXPECT_EQ(utf8_to_codepoint("\xC3"), 0xFFFFFFFFu);
    EXPECT_EQ(utf8_to_codepoint("\xF5\x80\x80\x80"), 0xFFFFFFFFu);
    EXPECT_EQ(utf8_to_codepoint(""), 0xFFFFFFFFu);
}

TEST(Charcon, DosWinTablesArePermutations) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    ToolResult w = run_tool(dos2win, "", ToolInput::file(all));
    EXPECT_EQ(w.protokoll, "256 Zeichen konvertiert\n");
    ASSERT_EQ(w.ausgabe.size(), 256u);
    // Counts each output byte value. The mapping is a permutation only if every count is exactly
    // 1.
    std::string seen(256, 0);
    for (char c : w.ausgabe) seen[static_cast<unsigned char>(c)]++;
    EXPECT_EQ(seen, std::string(256, 1)) << "every Windows-1252 byte is taken once";
    EXPECT_EQ(w.ausgabe.substr(0, 0x80), all.substr(0, 0x80));
    EXPECT_EQ(w.ausgabe[0x84], '\xE4'); // ä
    EXPECT_EQ(w.ausgabe[0xB0], '\x80'); // a CP850 box character without a twin
    // win2dos must undo dos2win. Below, dos2win with invers set must do the same.
    ToolResult back = run_tool(win2dos, "", ToolInput::file(w.ausgabe));
    EXPECT_TRUE(back.ausgabe == all);
    ToolResult inv =
        run_tool(dos2win, "", ToolInput::file(w.ausgabe), true, [](Parameter& p) { p.invers = 1; });
    EXPECT_TRUE(inv.ausgabe == all) << "invers runs the other direction";
}

TEST(Charcon, TrimDropsBlanksBeforeLineEnds) {
    // Blanks before a line end are dropped but a tab before them stays. CR LF becomes LF, and the
    // last line gets an LF. The unterminated "c  " counts as the fourth line.
    ToolResult r = run_tool(trim, "", ToolInput::file("a  \n b\t \r\n  \nc  "));
    EXPECT_EQ(r.ausgabe, "a\n b\t\n\nc\n");
    EXPECT_EQ(r.protokoll, "4 Zeilen bearbeitet\n");
}

namespace {

// An input of `rest` bytes of "ab\n" that counts what was taken from it.
struct Zaehlquelle {
    // Bytes still to hand out. gelesen counts bytes handed out so far; it sets where the "ab\n"
    // pattern picks up and shows how much the tool read.
    int64_t rest;
    int64_t gelesen = 0;
};

// Opens a read stream through glibc's fopencookie, whose read callback fills from q. Returning 0
// once rest reaches 0 ends the input. q must outlive the stream.
FILE* zaehlende_eingabe(Zaehlquelle& q) {
    cookie_io_functions_t f{};
    f.read = [](void* c, char* buf, size_t n) -> ssize_t {
        Zaehlquelle& q = *static_cast<Zaehlquelle*>(c);
        // k is at most both the bytes left and the caller's buffer size n.
        const size_t k = static_cast<size_t>(std::min<int64_t>(q.rest, static_cast<int64_t>(n)));
        // Adding gelesen keeps the three-byte pattern going across reads. For example, after 4
        // bytes the next read starts at 'b'.
        for (size_t i = 0; i < k; ++i) buf[i] = "ab\n"[(q.gelesen + static_cast<int64_t>(i)) % 3];
        q.rest -= static_cast<int64_t>(k);
        q.gelesen += static_cast<int64_t>(k);
        return static_cast<ssize_t>(k);
    };
    return fopencookie(&q, "rb", f);
}

} // namespace

// Into a full disk CHARCON used to read all of its input before it said so:
// from /dev/zero it never ended. It stops at the first failed write.
TEST(Charcon, VolleAusgabeBeendetDasLesen) {
    const struct {
        const char* name;
        ToolEntry entry;
        const char* steuer;
        int32_t typ;
    } faelle[] = {
        {"byte rules", charcon, "a=A;", 0},
        {"a rule of two bytes", charcon, "ab=X;", 0},
        {"rules that make the text longer", charcon, "a=AAA;", 0},
        {"8 bits to UTF-8", charcon, "", 21},
        {"UTF-8 to 8 bits", charcon, "", 20},
        {"byte table", dos2win, "", 0},
        {"trim", trim, "", 0},
    };
    // 2^26 bytes is 64 MiB, eight times the read limit checked at the end.
    const int64_t gross = int64_t(1) << 26;
    for (const auto& f : faelle) {
        Zaehlquelle q{gross};
        // ToolInput::none leaves the streams to the setup. /dev/full makes every write fail with
        // no space left.
        ToolResult r = run_tool(f.entry, f.steuer, ToolInput::none(), true, [&](Parameter& p) {
            p.ein = zaehlende_eingabe(q);
            p.aus = std::fopen("/dev/full", "wb");
            p.typ = f.typ;
        });
        EXPECT_EQ(r.status, 1) << f.name;
        // All seven paths, including the tables, UTF-8 and trim, must report the same write error.
        EXPECT_EQ(r.protokoll, "src\\charcon216 Schreibfehler Ausgabe\n") << f.name;
        // 8 << 20 is 8 MiB: reading stops long before the 64 MiB input runs out.
        EXPECT_LT(q.gelesen, 8 << 20) << f.name;
    }
}
