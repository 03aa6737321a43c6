// Shared text routines: escape decoder, comment skipper.
#include "up.h"

#include "meldung.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

const char* const LABEL = "src/up";

} // namespace

// Scanning goes on after the value is pinned, so the cursor always ends behind the whole digit
// run. For example, grenze 999 and "12345" give 123, then 1234, which is pinned to 999; each later
// digit pins it again, so the result is 999 with five digits consumed. The builtins catch a
// multiply or add that would wrap before it happens.
int64_t ziffern_lesen(const char*& cursor, int64_t grenze) {
    int64_t v = 0;
    const char* c = cursor;
    for (; *c >= '0' && *c <= '9'; ++c)
        if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, *c - '0', &v) ||
            v > grenze)
            v = grenze;
    cursor = c;
    return v;
}

int32_t zahl_atoi(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool minus = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) minus = s[i++] == '-';
    int64_t v = 0;
    // The negative limit is one larger so that "-2147483648" yields INT32_MIN exactly. Since v
    // never exceeds 2147483648, neither the int64 arithmetic nor the final cast can overflow.
    const int64_t grenze = minus ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // Reading stops at the first digit past the limit: "-99999999999" gives -2147483648 and
        // "99999999999" gives 2147483647.
        if (v > grenze) {
            v = grenze;
            break;
        }
    }
    return static_cast<int32_t>(minus ? -v : v);
}

int32_t codepoint_to_utf8(std::string_view digits, char* out) {
    // With at most 8 hex digits, v stays below 2^32, so the accumulation below cannot overflow.
    if (digits.empty() || digits.size() > 8) return -1;
    uint64_t v = 0;
    for (char c : digits) {
        if (!ist_hex(c)) return -1;
        v = v * 16 + static_cast<uint64_t>(hex_wert(c));
    }
    auto b = [](uint64_t x) { return static_cast<char>(static_cast<unsigned char>(x)); };
    if (v < 0x80) {
        out[0] = b(v);
        out[1] = 0;
        return 1;
    }
    // Example: digits "E9" give 0xE9, which takes this two-byte branch: 0xC0 + 3 = 0xC3, then 0x80
    // + 0x29 = 0xA9.
    if (v < 0x800) {
        out[0] = b(0xC0 + (v >> 6));
        out[1] = b(0x80 + (v & 0x3F));
        out[2] = 0;
        return 2;
    }
    if (v < 0x10000) {
        out[0] = b(0xE0 + (v >> 12));
        out[1] = b(0x80 + ((v >> 6) & 0x3F));
        out[2] = b(0x80 + (v & 0x3F));
        out[3] = 0;
        return 3;
    }
    if (v < 0x110000) {
        out[0] = b(0xF0 + (v >> 18));
        out[1] = b(0x80 + ((v >> 12) & 0x3F));
        out[2] = b(0x80 + ((v >> 6) & 0x3F));
        out[3] = b(0x80 + (v & 0x3F));
        // The four-byte form fills all four bytes of out, so no NUL follows it.
        return 4;
    }
    return -1;
}

int32_t decode_escape(const char*& cursor, char* out, std::ostream& log) {
    const char* p = cursor;
    // Checking p[1] for NUL first keeps every later look-ahead inside the text; the digit loops
    // below then stop at the terminating NUL because it is no valid digit.
    char c = p[1];
    if (c == 0) {
        meldung(log, LABEL, 116, "backslash am ende\n");
        return -1;
    }

    // Every one-byte result goes through here, and only here is the cursor moved; the error paths
    // return before it, so the cursor stays where it was.
    auto einzelbyte = [&](char byte, int advance) {
        out[0] = byte;
        cursor = p + advance;
        return 1;
    };
    switch (c) {
    case 'k':
        return einzelbyte('\\', 2);
    case 'n':
        return einzelbyte('\n', 2);
    case 'r':
        return einzelbyte('\r', 2);
    case 't':
        return einzelbyte('\t', 2);
    case 's':
        return einzelbyte(' ', 2);
    case 'q':
        return einzelbyte('\'', 2);
    case 'Q':
        return einzelbyte('"', 2);
    case 'i': {
        unsigned v = 0;
        for (int k = 0; k < 8; ++k) {
            char d = p[2 + k];
            if (d != '0' && d != '1') {
                meldung(log, LABEL, 127, "kein binaerzahlenstring der laenge 8\n");
                return -1;
            }
            v = v * 2 + static_cast<unsigned>(d - '0');
        }
        return einzelbyte(static_cast<char>(v), 10);
    }
    case 'o': {
        unsigned v = 0;
        for (int k = 0; k < 3; ++k) {
            char d = p[2 + k];
            if (d < '0' || d > '7') {
                meldung(log, LABEL, 142, "kein oktalstring\n");
                return -1;
            }
            v = v * 8 + static_cast<unsigned>(d - '0');
        }
        if (v > 255) {
            meldung(log, LABEL, 146, "fehler bei oktalstring\n");
            return -1;
        }
        return einzelbyte(static_cast<char>(v), 5);
    }
    case 'z': {
        unsigned v = 0;
        for (int k = 0; k < 3; ++k) {
            char d = p[2 + k];
            if (d < '0' || d > '9') {
                meldung(log, LABEL, 153, "kein dezstring\n");
                return -1;
            }
            v = v * 10 + static_cast<unsigned>(d - '0');
        }
        if (v > 255) {
            meldung(log, LABEL, 156, "fehler bei dezstring\n");
            return -1;
        }
        return einzelbyte(static_cast<char>(v), 5);
    }
    case 'x':
        if (!ist_hex(p[2]) || !ist_hex(p[3])) {
            meldung(log, LABEL, 162, "kein quotzeichen q1, q2\n");
            return -1;
        }
        return einzelbyte(static_cast<char>(hex_wert(p[2]) * 16 + hex_wert(p[3])), 4);
    default:
        break;
    }

    // Two hex digits after the backslash give that byte, e.g. "\e9" gives 0xE9. The letters named
    // in the switch are matched first, and none of them is a hex digit, so the two forms never
    // clash.
    if (ist_hex(c) && ist_hex(p[2]))
        return einzelbyte(static_cast<char>(hex_wert(c) * 16 + hex_wert(p[2])), 3);

    // "\[" takes 1 to 7 hex digits closed by ']'; without the bracket it falls through to a
    // literal '[' at the end. "\[]" reaches codepoint_to_utf8 with no digits and is reported.
    if (c == '[') {
        int n = 0;
        while (n < 7 && ist_hex(p[2 + n])) ++n;
        if (p[2 + n] == ']') {
            int32_t k = codepoint_to_utf8(std::string_view(p + 2, static_cast<size_t>(n)), out);
            if (k < 0) {
                meldung(log, LABEL, 174, "utf8 fehler\n");
                return -1;
            }
            cursor = p + 3 + n;
            return k;
        }
    } else if (c == 'u') {
        int n = 0;
        while (n < 4 && ist_hex(p[2 + n])) ++n;
        // Four hex digits stay below 0x10000, so the result here is 1 to 3 bytes and never -1.
        if (n == 4) {
            int32_t k = codepoint_to_utf8(std::string_view(p + 2, 4), out);
            cursor = p + 6;
            return k;
        }
    } else if (c == 'U') {
        int n = 0;
        while (n < 8 && ist_hex(p[2 + n])) ++n;
        if (n == 8) {
            int32_t k = codepoint_to_utf8(std::string_view(p + 2, 8), out);
            if (k < 0) {
                meldung(log, LABEL, 200, "utf8 fehler\n");
                return -1;
            }
            cursor = p + 10;
            return k;
        }
    }
    return einzelbyte(c, 2);
}

int32_t skip_blanks_and_comments(const char*& cursor) {
    const char* p = cursor;
    while (*p) {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
            ++p;
        } else if (p[0] == '/' && p[1] == '/') {
            p += 2;
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            // Returning here, before the cursor is written, leaves it unchanged.
            if (!end) return 1;
            p = end + 2;
        } else {
            break;
        }
    }
    cursor = p;
    return 0;
}

// Each call reuses the static buffer, so a caller must copy the text before the next call; time 0
// means the current time.
const char* timestamp_text(int64_t time) {
    static char buffer[32];
    time_t t = time == 0 ? std::time(nullptr) : static_cast<time_t>(time);
    struct tm tm {};
    localtime_r(&t, &tm);
    // Years far outside 0..9999 would not fit the shared 32 bytes: format
    // aside, then keep what fits.
    char wide[96];
    std::snprintf(wide, sizeof wide, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::memcpy(buffer, wide, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}
