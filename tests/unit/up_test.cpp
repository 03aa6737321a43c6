// Shared text routines: escapes, comment skipping.
#include "tool_fixture.h"
#include "up.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

TEST(DecodeEscape, Table) {
    struct Case {
        std::string text;  // starts at the backslash
        std::string bytes; // expected bytes, empty for an error
        int advance;       // cursor movement on success
        std::string prot;  // protocol text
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
        // Eight bytes leave room for the longest result, the four bytes of U+1F600.
        char out[8] = {};
        std::ostringstream log;
        int n = decode_escape(cur, out, log);
        if (c.bytes.empty()) {
            EXPECT_EQ(n, -1) << c.text;
            EXPECT_EQ(cur, c.text.c_str()) << c.text << ": the cursor stays on failure";
        } else {
            // The guard keeps a stray -1 from becoming a huge size_t length. A wrong result then
            // shows as an empty string instead of a crash.
            EXPECT_EQ(std::string(out, n > 0 ? n : 0), c.bytes) << c.text;
            EXPECT_EQ(cur - c.text.c_str(), c.advance) << c.text;
        }
        EXPECT_EQ(log.str(), c.prot) << c.text;
    }
}

// codepoint_to_utf8 takes hex digits and returns the number of bytes written, or -1 above
// U+10FFFF. out starts as 'x' bytes, so the check on out[1] shows that a NUL is written right
// after the single byte of U+0041.
TEST(CodepointToUtf8, NulFollowsShortForms) {
    char out[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(codepoint_to_utf8("41", out), 1);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(codepoint_to_utf8("d800", out), 3); // surrogates are encoded as they are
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
