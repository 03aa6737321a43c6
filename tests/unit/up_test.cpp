// Shared text routines: line reading, escapes, comment skipping.
#include "tool_fixture.h"
#include "up.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

FILE* file_of(const std::string& bytes) {
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

std::vector<std::string> all_lines(const std::string& bytes, std::vector<long>* offsets = nullptr) {
    FILE* f = file_of(bytes);
    std::vector<std::string> out;
    std::string line = "stale";
    for (;;) {
        long at = ftell(f);
        if (read_line(f, line) != 0) break;
        out.push_back(line);
        if (offsets) offsets->push_back(at);
    }
    EXPECT_TRUE(line.empty()) << "the end of input leaves the line empty";
    std::fclose(f);
    return out;
}

} // namespace

TEST(ReadLine, LineEndsBecomeOneLineFeed) {
    using V = std::vector<std::string>;
    struct Case {
        std::string in;
        V lines;
    } cases[] = {
        {"", V{}},
        {"abc", V{"abc\n"}},
        {"a\nb\n", V{"a\n", "b\n"}},
        {"\r\n", V{"\n"}},
        {"a\r\r\n", V{"a\r\n"}},      // only one CR goes
        {"a\r", V{"a\n"}},             // a last CR without LF goes too
        {"\n\n", V{"\n", "\n"}},
        {std::string("a\0b\n", 4), V{std::string("a\0b\n", 4)}},
    };
    for (const auto& c : cases) EXPECT_EQ(all_lines(c.in), c.lines) << c.in;
}

TEST(ReadLine, PositionBeforeTheCallIsTheLineOffset) {
    std::vector<long> at;
    all_lines("ab\r\ncd\n\nxyz", &at);
    EXPECT_EQ(at, (std::vector<long>{0, 4, 7, 8}));
}

TEST(ReadLine, LongLinesStayWhole) {
    std::string big(300000, 'x');
    auto lines = all_lines(big + "\n" + big);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], big + "\n");
}

TEST(DecodeEscape, Table) {
    struct Case {
        std::string text;     // starts at the backslash
        std::string bytes;    // expected bytes, empty for an error
        int advance;          // cursor movement on success
        std::string prot;     // protocol text
    } cases[] = {
        {"\\k", "\\", 2, ""},
        {"\\n", "\n", 2, ""},
        {"\\r", "\r", 2, ""},
        {"\\t", "\t", 2, ""},
        {"\\s", " ", 2, ""},
        {"\\q", "'", 2, ""},
        {"\\Q", "\"", 2, ""},
        {"\\x41", "A", 4, ""},
        {"\\41", "A", 3, ""},
        {"\\ab", "\xab", 3, ""},
        {"\\i01000001", "A", 10, ""},
        {"\\i0100000", "", 0, "src/up127kein binaerzahlenstring der laenge 8\n"},
        {"\\o101", "A", 5, ""},
        {"\\o777", "", 0, "src/up146fehler bei oktalstring\n"},
        {"\\o8", "", 0, "src/up142kein oktalstring\n"},
        {"\\z065", "A", 5, ""},
        {"\\z256", "", 0, "src/up156fehler bei dezstring\n"},
        {"\\z6", "", 0, "src/up153kein dezstring\n"},
        {"\\xg1", "", 0, "src/up162kein quotzeichen q1, q2\n"},
        {"\\u00e4bc", "\xc3\xa4", 6, ""},
        {"\\U0001F600", "\xf0\x9f\x98\x80", 10, ""},
        {"\\[e4]", "\xc3\xa4", 5, ""},
        {"\\[110000]", "", 0, "src/up174utf8 fehler\n"},
        {"\\[]", "", 0, "src/up174utf8 fehler\n"},
        {"\\UFFFFFFFF", "", 0, "src/up200utf8 fehler\n"},
        {"\\uZZ", "u", 2, ""},
        {"\\[12", "[", 2, ""},
        {"\\\\", "\\", 2, ""},
        {"\\'", "'", 2, ""},
        {"\\", "", 0, "src/up116backslash am ende\n"},
    };
    for (const auto& c : cases) {
        const char* cur = c.text.c_str();
        char out[8] = {};
        std::ostringstream log;
        int n = decode_escape(cur, out, log);
        if (c.bytes.empty()) {
            EXPECT_EQ(n, -1) << c.text;
            EXPECT_EQ(cur, c.text.c_str()) << c.text << ": the cursor stays on failure";
        } else {
            EXPECT_EQ(std::string(out, n > 0 ? n : 0), c.bytes) << c.text;
            EXPECT_EQ(cur - c.text.c_str(), c.advance) << c.text;
        }
        EXPECT_EQ(log.str(), c.prot) << c.text;
    }
}

TEST(CodepointToUtf8, NulFollowsShortForms) {
    char out[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(codepoint_to_utf8("41", out), 1);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(codepoint_to_utf8("d800", out), 3);   // surrogates are encoded as they are
    EXPECT_EQ(std::string(out, 3), "\xed\xa0\x80");
    EXPECT_EQ(codepoint_to_utf8("10ffff", out), 4);
    EXPECT_EQ(codepoint_to_utf8("110000", out), -1);
}

TEST(SkipBlanksAndComments, Table) {
    struct Case {
        std::string text;
        int result;
        size_t stop;
    } cases[] = {
        {"  // comment\n /* block */ a", 0, 26},
        {"/* open", 1, 0},
        {"/a", 0, 0},
        {"/*/ x", 1, 0},
        {" \t\r\n", 0, 4},
        {"/**/b", 0, 4},
    };
    for (const auto& c : cases) {
        const char* cur = c.text.c_str();
        EXPECT_EQ(skip_blanks_and_comments(cur), c.result) << c.text;
        EXPECT_EQ(static_cast<size_t>(cur - c.text.c_str()), c.stop) << c.text;
    }
}

TEST(ReadLineFromBuffer, LikeReadLine) {
    std::string b = "a\r\nb\n\nc";
    const char* cur = b.data();
    const char* end = b.data() + b.size();
    std::string line = "keep";
    std::vector<std::string> got;
    while (read_line_from_buffer(cur, end, line) == 0) got.push_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{"a\n", "b\n", "\n", "c\n"}));
    EXPECT_EQ(line, "c\n") << "the end leaves the line unchanged";
}

// The byte count lets a reader follow the file position without ftell.
TEST(ReadLine, CountsTheBytesTaken) {
    FILE* f = file_of("a\r\nbc\n\nlast");
    std::string line;
    int64_t n = -1, pos = 0;
    while (read_line(f, line, n) == 0) {
        pos += n;
        EXPECT_EQ(pos, static_cast<int64_t>(ftell(f)));
    }
    EXPECT_EQ(n, 0);
    EXPECT_EQ(pos, 11);
    std::fclose(f);
}
