// The strict UTF-8 check that decides whether a text is shown as UTF-8 or as
// Latin-1: every malformed form must count as no UTF-8, or saving the text
// again would change its bytes.
#include "utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, WellFormedOnly) {
    struct Fall {
        std::string bytes;
        bool gut, gut_offen; // without and with an open end
    } faelle[] = {
        {"abc", true, true},
        {"\xC3\xA4", true, true},
        {"\xE2\x82\xAC", true, true},
        {"\xF0\x9F\x98\x80", true, true},
        {"\xF4\x8F\xBF\xBF", true, true},
        {std::string("\0", 1), true, true},
        {"\xE4", false, true},     // a Latin-1 letter at the end, or a cut sequence
        {"\xE4x", false, false},   // a Latin-1 letter inside
        {"\xC3", false, true},     // cut after its first byte
        {"\xE2\x82", false, true}, // cut after two
        {"\xC3\xA4\xFF", false, false},
        {"\x80", false, false},     // a continuation byte alone
        {"\xC0\xAF", false, false}, // overlong
        {"\xC1\xBF", false, false}, // overlong
        {"\xE0\x80\xAF", false, false},
        {"\xF0\x80\x80\xAF", false, false},
        {"\xED\xA0\x80", false, false},     // surrogate
        {"\xF4\x90\x80\x80", false, false}, // above U+10FFFF
        {"\xF5\x80\x80\x80", false, false},
        {"\xE2\x82x", false, false},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(ist_utf8(f.bytes), f.gut) << f.bytes;
        EXPECT_EQ(ist_utf8(f.bytes, true), f.gut_offen) << f.bytes;
    }
}

} // namespace
