// Text routines shared by the tools and the interpreter ("src/up"):
// backslash escapes, and skipping blanks and comments. All bytes:
// a line or text may hold NUL.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

// Decodes the escape at the backslash under cursor into out (at least 4
// bytes). Returns the byte count 1..4 and moves the cursor past the escape,
// or -1 after a message to log with the cursor unchanged.
int32_t decode_escape(const char*& cursor, char* out, std::ostream& log);

// UTF-8 of the code point given by its hexadecimal digits; a NUL follows a
// 1..3 byte result. -1 for 0x110000 and above (and for no digits at all).
int32_t codepoint_to_utf8(std::string_view digits, char* out);

// Moves the cursor over blanks, TAB, CR, LF, "//" and "/* */" comments.
// 1 (cursor unchanged) when a block comment is not closed.
int32_t skip_blanks_and_comments(const char*& cursor);

// A hexadecimal digit of either case, and its value (for such a digit only).
inline bool ist_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline int hex_wert(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// Decimal digits at the cursor (none: 0), the cursor moved past them; a
// value above grenze (>= 0) gives grenze instead of overflowing.
int64_t ziffern_lesen(const char*& cursor, int64_t grenze);

// A decimal number as the runtime's atoi reads it (white space, sign,
// digits), saturating at the int32 range instead of overflowing.
int32_t zahl_atoi(std::string_view s);

// "YYYY-MM-DD hh:mm:ss" in local time (0: now) in a shared buffer.
const char* timestamp_text(int64_t time);
