// HEXDUMP: line layout, the stretch chosen by beg= and len=, and where the
// dump goes.
#include "hexdump.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

namespace {

// n blanks, used to spell out the padding of a short line field by field.
std::string bl(size_t n) {
    return std::string(n, ' ');
}

// Bytes a up to b-1: bytes_von(0x30, 0x70) gives the 64 characters from '0' to 'o'.
std::string bytes_von(int a, int b) {
    std::string s;
    for (int c = a; c < b; ++c) s.push_back(static_cast<char>(c));
    return s;
}

struct Fall {
    const char* name;
    std::string steuer;
    std::string ein;
    std::string ausgabe;
    std::string protokoll;
    int status;
};

// A line is an 8-digit hex offset, 5 blanks, four groups of 8 hex digits with a blank between
// groups, 3 blanks and 16 characters. That makes 8 + 5 + 35 + 3 + 16 + newline = 68 bytes. A short
// line pads its missing digits and characters with blanks, so every line keeps that width.
TEST(Hexdump, Layout) {
    const std::string zeile16 =
        "00000000     00010203 04050607 08090A0B 0C0D0E0F   ................\n";
    const std::string abcde = "00000000     41424344 45" + bl(6) + bl(1) + bl(8) + bl(1) + bl(8) +
                              bl(3) + "ABCDE" + bl(11) + "\n";
    const std::string file64 = bytes_von(0x30, 0x70);
    // The log counts dumped bytes. In file64, beg=16 starts at 0x40 '@' and beg=-16 at 0x60 '`',
    // yet both lines show offset 00000000.
    const Fall faelle[] = {
        {"partial line keeps its width", "", "ABCDE", abcde, "5 Zeichen ausgegeben", 0},
        {"full line, control bytes as dots", "", bytes_von(0, 16), zeile16, "16 Zeichen ausgegeben",
         0},
        {"0x7F as itself, 0x80 and above as dots", "", "\x7F\x80\xFF\x1F",
         "00000000     7F80FF1F" + bl(1) + bl(8) + bl(1) + bl(8) + bl(1) + bl(8) + bl(3) +
             "\x7F..." + bl(12) + "\n",
         "4 Zeichen ausgegeben", 0},
        {"20 bytes in two lines", "", bytes_von(0x41, 0x55),
         "00000000     41424344 45464748 494A4B4C 4D4E4F50   ABCDEFGHIJKLMNOP\n"
         "00000010     51525354" +
             bl(1) + bl(8) + bl(1) + bl(8) + bl(1) + bl(8) + bl(3) + "QRST" + bl(12) + "\n",
         "20 Zeichen ausgegeben", 0},
        {"beg and len, offsets from the first dumped byte", "beg=16 len=20", file64,
         "00000000     40414243 44454647 48494A4B 4C4D4E4F   @ABCDEFGHIJKLMNO\n"
         "00000010     50515253" +
             bl(1) + bl(8) + bl(1) + bl(8) + bl(1) + bl(8) + bl(3) + "PQRS" + bl(12) + "\n",
         "20 Zeichen ausgegeben", 0},
        {"negative start counts from the end", "beg=-16", file64,
         "00000000     60616263 64656667 68696A6B 6C6D6E6F   `abcdefghijklmno\n",
         "16 Zeichen ausgegeben", 0},
        {"beg= is found inside other text", "xbeg=5len=2", "0123456789",
         "00000000     3536" + bl(4) + bl(1) + bl(8) + bl(1) + bl(8) + bl(1) + bl(8) + bl(3) +
             "56" + bl(14) + "\n",
         "2 Zeichen ausgegeben", 0},
        {"start past the end dumps nothing", "beg=100", "abc", "", "0 Zeichen ausgegeben", 0},
        {"length 0 dumps nothing", "len=0", "abc", "", "0 Zeichen ausgegeben", 0},
        {"negative length dumps nothing", "len=-3", "abc", "", "0 Zeichen ausgegeben", 0},
        {"empty file", "", "", "", "0 Zeichen ausgegeben", 0},
        {"negative start before the beginning is refused", "beg=-4", "abc", "",
         "src\\hexdump61 beg= liegt vor dem Dateianfang\n", 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        ToolResult r = run_tool(hexdump, f.steuer, ToolInput::file(f.ein));
        EXPECT_EQ(r.status, f.status);
        EXPECT_EQ(r.ausgabe, f.ausgabe);
        EXPECT_EQ(r.protokoll, f.protokoll);
    }
}

TEST(Hexdump, DefaultIs512BytesAndNoLimitOnLongerStretches) {
    std::string ein;
    for (int i = 0; i < 300000; ++i) ein.push_back(static_cast<char>('a' + i % 26));
    ToolResult r = run_tool(hexdump, "", ToolInput::file(ein));
    // The default of 512 bytes is 32 full lines of 68 bytes.
    EXPECT_EQ(r.ausgabe.size(), 32u * 68);
    EXPECT_EQ(r.protokoll, "512 Zeichen ausgegeben");

    // Crosses several read blocks; the offset column keeps counting.
    r = run_tool(hexdump, "len=299990 beg=3", ToolInput::file(ein));
    EXPECT_EQ(r.protokoll, "299990 Zeichen ausgegeben");
    // Rounds up to whole lines: 299990 bytes make 18749 full lines plus one of 6 bytes, 18750 in
    // all.
    ASSERT_EQ(r.ausgabe.size(), (299990u + 15) / 16 * 68);
    EXPECT_EQ(r.ausgabe.substr(68 * 8192, 8), "00020000");
    EXPECT_EQ(r.ausgabe.substr(68 * 8192 + 13, 8),
              "6A6B6C6D"); // byte 3 + 0x20000 is (3 + 0x20000) % 26: j
}

// A pipe cannot seek: beg= read from its start instead of skipping.
TEST(Hexdump, PipeInputReadsOverTheBytesBeforeBeg) {
    std::string ein;
    for (int i = 0; i < 20000; ++i) ein.push_back(static_cast<char>('a' + i % 26));
    // A seekable file and a pipe must give the same dump of the same stretch. beg=30000 lies past
    // the 20000 bytes, so the pipe is read to its end and nothing is dumped.
    ToolResult aus_datei = run_tool(hexdump, "beg=10003 len=40", ToolInput::file(ein));
    ToolResult aus_rohr = run_tool(hexdump, "beg=10003 len=40", ToolInput::piped(ein));
    EXPECT_EQ(aus_rohr.status, 0);
    EXPECT_EQ(aus_rohr.ausgabe, aus_datei.ausgabe);
    EXPECT_EQ(aus_rohr.protokoll, "40 Zeichen ausgegeben");
    EXPECT_EQ(run_tool(hexdump, "beg=30000", ToolInput::piped(ein)).protokoll,
              "0 Zeichen ausgegeben");
}

TEST(Hexdump, OutputGoesToTemporaryStreamOrStandardOutput) {
    ToolResult r = run_tool(hexdump, "len=1", ToolInput::file("A"), false);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.ausgabe.substr(0, 15), "00000000     41");

    // With aus_stream null the dump goes to standard output, captured here. The flush pushes
    // stdio's buffered bytes out before the capture is read.
    testing::internal::CaptureStdout();
    r = run_tool(hexdump, "len=1", ToolInput::file("B"), false,
                 [](Parameter& p) { p.aus_stream = nullptr; });
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, 15), "00000000     42");
    EXPECT_EQ(r.protokoll, "1 Zeichen ausgegeben");
}

} // namespace
