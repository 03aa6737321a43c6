// Number and type conversions of Ostrivo ("src/osra"): kind names, digit
// texts in bases 2, 8, 10 and 16, integer and float, the parts of a fraction,
// and the little-endian byte images of integers and single floats.
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/wortliste.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ostream>

namespace {

using u64 = uint64_t;

// A field width is only ever an integer literal written before the word.
int64_t breite(const Term* larg, int64_t hoechstens) {
    // No operand, or one that is no integer literal, yields 0, which the callers read as "no
    // width".
    if (!larg || larg->term_typ != IZAHL) return 0;
    // A width outside 1 to hoechstens also gives 0, so bin with 65 or hex with 40 behaves as if no
    // width were written.
    return larg->izahl >= 1 && larg->izahl <= hoechstens ? larg->izahl : 0;
}

// Pads with '0' on the left up to w bytes and never cuts a longer text; "1f" with w 4 becomes
// "001f", and w 0 leaves the text alone.
void links_auffuellen(std::string& t, int64_t w) {
    if (static_cast<int64_t>(t.size()) < w) t.insert(0, static_cast<size_t>(w) - t.size(), '0');
}

// Blanks, a sign and digits of the base up to the first other byte; no digit
// gives 0, a value beyond 64 bits the nearest end of the range. The text
// ends at its first NUL byte, which is no digit anyway.
int64_t ganzzahl_lesen(const std::string& t, int basis) {
    // strtoll sets ERANGE when it clamps to the end of the range; errno is cleared before and
    // after, so no range error stays behind for later code that reads errno.
    errno = 0;
    long long v = std::strtoll(t.c_str(), nullptr, basis);
    errno = 0;
    return static_cast<int64_t>(v);
}

// The power of ten just above the decimal number in [p, ende), digits with an
// optional point and exponent and at least one digit other than 0: 3 for
// 123.4, -2 for 0.00123, 401 for 1e400; the exponent saturates.
int64_t dezimal_groesse(const char* p, const char* ende) {
    // Trace for 0.00123: the integer digit 0 leaves groesse at 0, the two zeros after the point
    // lower it to -2, and the 1 stops the counting.
    int64_t groesse = 0;
    bool ziffer = false; // a digit other than 0 met
    for (; p < ende && *p >= '0' && *p <= '9'; ++p) {
        if (*p != '0') ziffer = true;
        if (ziffer) ++groesse;
    }
    // Fraction digits only lower the size while no digit other than 0 has been met; digits after
    // that do not change it.
    if (p < ende && *p == '.') {
        for (++p; p < ende && *p >= '0' && *p <= '9'; ++p) {
            if (*p != '0') ziffer = true;
            if (!ziffer) --groesse;
        }
    }
    if (p < ende && (*p == 'e' || *p == 'E')) {
        ++p;
        // The sign is noted before it is skipped, so the exponent can be subtracted below.
        const bool minus = p < ende && *p == '-';
        if (p < ende && (*p == '-' || *p == '+')) ++p;
        int64_t e = 0;
        // The exponent stops growing once it reaches 10^9, so an exponent with many digits cannot
        // overflow; 1e400 gives 1 + 400 = 401.
        for (; p < ende && *p >= '0' && *p <= '9'; ++p)
            if (e < 1000000000) e = e * 10 + (*p - '0');
        groesse += minus ? -e : e;
    }
    return groesse;
}

// Blanks, a sign and a decimal number with an optional exponent, always with
// "." as the point, whatever locale the process runs under.
double gleitzahl_lesen(const std::string& t) {
    const char* p = t.c_str();
    // The end is the first NUL byte, so bytes after an embedded NUL are never parsed.
    const char* ende = p + std::strlen(p);
    while (p < ende && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    // from_chars takes no leading '+', so it is skipped here; a '-' right after it would otherwise
    // be read as a negative number, so "+-5" gives 0.0 instead of -5.
    bool plus = p < ende && *p == '+';
    if (plus) ++p;
    if (plus && p < ende && *p == '-') return 0.0;
    double d = 0.0;
    // from_chars always uses "." as the point; on text that is no number it leaves d untouched, so
    // "abc" gives 0.0, and "0x10" stops after the 0.
    auto r = std::from_chars(p, ende, d, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Out of range is either side, and from_chars leaves d untouched for
        // both: the number's decimal magnitude tells a value too large from
        // one too small (0.000...1 underflows as surely as 1e-400).
        const bool negativ = *p == '-';
        // r.ptr ends after the matched number, so its magnitude is measured over the whole of it,
        // the sign skipped: "1e400" gives 401 and HUGE_VAL, "1e-400" gives -399 and 0.0.
        d = dezimal_groesse(negativ ? p + 1 : p, r.ptr) > 0 ? HUGE_VAL : 0.0;
        if (negativ) d = -d;
    }
    return d;
}

// Writes the lowest byte first and drops bits above bytes*8; v 0x1234 with 2 bytes gives the bytes
// 0x34, 0x12.
void text_le(std::string& out, u64 v, int bytes) {
    out.clear();
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads from the last byte down, so the first byte ends up least significant, the inverse of
// text_le; in a text longer than 8 bytes only the first eight survive the shifts.
u64 wert_le(const std::string& t) {
    u64 v = 0;
    for (size_t i = t.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(t[i]);
    return v;
}

// The digits of v's 64-bit pattern in base 8 or 16, lower case.
void ziffern(std::string& out, int64_t v, int basis) {
    // The value is cast to unsigned, so a negative number shows its full two's-complement pattern:
    // -1 in base 16 gives "ffffffffffffffff" (22 digits at most in base 8).
    char buf[72];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<u64>(v), basis);
    out.assign(buf, r.ptr);
}

// Every kind without a name of its own here is reported as "ELSE".
const char* typname(uint32_t typ) {
    switch (typ) {
    case NONE:
        return "NONE";
    case IZAHL:
        return "IZAHL";
    case FZAHL:
        return "FZAHL";
    case RZAHL:
        return "RZAHL";
    case BYTE:
        return "BYTE";
    case BOOL:
        return "BOOL";
    case TEXT:
        return "TEXT";
    case TERMLIST:
        return "TERMLIST";
    case BVECTOR:
        return "BVECTOR";
    case IVECTOR:
        return "IVECTOR";
    case FVECTOR:
        return "FVECTOR";
    case RVECTOR:
        return "RVECTOR";
    case SVECTOR:
        return "SVECTOR";
    case IZAHLPTR:
        return "IZAHLPTR";
    case TEXTPTR:
        return "TEXTPTR";
    default:
        return "ELSE";
    }
}

// Writes the kind as its number, not its name, and returns 1 as the failure status.
int32_t falscher_typ(std::ostream* prot, long nr, const char* wort, uint32_t typ) {
    *prot << "src/osra" << nr << " Operation " << wort << " mit unzulaessigem typ " << typ << "\n";
    return 1;
}

// The message set of int16 and int32, and of swap16 and swap32.
struct BildMeldungen {
    // Message numbers for a failed evaluation, a refused or missing operand and a wrong right
    // operand, and the texts for the last two.
    long auswertung, links, fehler;
    const char *links_text, *fehler_text;
};

} // namespace

namespace wort {

namespace {

// A fixed text of eight names, fewer than the kinds typname can report.
int32_t typeofall(Lauf&, Term*, Term*, Term* result) {
    ergebnis_text(result, "NONE\nIZAHL\nFZAHL\nRZAHL\nBOOL\nTEXT\nIZAHLPTR\nTEXTPTR");
    return 0;
}

// A failed evaluation returns 1 without a message of its own.
int32_t typeof(Lauf & ip, Term*, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0) return 1;
    ergebnis_text(result, typname(v.term_typ));
    return 0;
}

// A text counts each byte other than '0' as a 1 bit, shifting left per byte, so "102" gives 1, 2,
// then 5; bits beyond 64 shift out.
int32_t bin(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0) return meldung(ip.protokoll, "src/osra", 4100, "\n");
    if (v.term_typ == TEXT) {
        u64 s = 0;
        for (char c : v.text) s = s * 2 + (c != '0');
        ergebnis_izahl(result, static_cast<int64_t>(s));
        return 0;
    }
    if (v.term_typ != IZAHL) return falscher_typ(ip.protokoll, 4101, "bin", v.term_typ);
    // All 64 bits are written first, so a negative number shows its full pattern.
    std::string t(64, '0');
    const u64 x = static_cast<u64>(v.izahl);
    for (int i = 0; i < 64; ++i)
        if ((x >> i) & 1) t[63 - static_cast<size_t>(i)] = '1';
    // A width keeps the last w bits: 5 with width 4 gives "0101"; without one the leading zeros
    // go, and for 0 the erase of 63 bytes keeps a single "0".
    const int64_t w = breite(larg, 64);
    if (w > 0) {
        t.erase(0, 64 - static_cast<size_t>(w));
    } else {
        size_t erste = t.find('1');
        t.erase(0, erste == std::string::npos ? 63 : erste);
    }
    ergebnis_text(result, std::move(t));
    return 0;
}

// Shared by oct and hex; the base picks the message numbers and the word named in a type error.
int32_t basis_wort(Lauf& ip, Term* larg, Term* rarg, Term* result, int basis) {
    const bool okt = basis == 8;
    Term v;
    if (ip.wert(rarg, &v) != 0) return meldung(ip.protokoll, "src/osra", okt ? 4142 : 4164, "\n");
    if (v.term_typ == TEXT) {
        // A text is parsed in the word's base by strtoll, so hex "ff" gives 255 and stops at the
        // first byte that is no digit.
        ergebnis_izahl(result, ganzzahl_lesen(v.text, basis));
        return 0;
    }
    if (v.term_typ != IZAHL)
        return falscher_typ(ip.protokoll, okt ? 4143 : 4165, okt ? "oct" : "hex", v.term_typ);
    std::string t;
    ziffern(t, v.izahl, basis);
    // hex 255 with width 4 gives "00ff"; widths up to 32 are taken.
    links_auffuellen(t, breite(larg, 32));
    ergebnis_text(result, std::move(t));
    return 0;
}

int32_t oct(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    return basis_wort(ip, larg, rarg, result, 8);
}

int32_t hex(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    return basis_wort(ip, larg, rarg, result, 16);
}

int32_t dec(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0) return meldung(ip.protokoll, "src/osra", 4203, "\n");
    if (v.term_typ == TEXT) {
        const std::string& t = v.text;
        int basis = 0;
        // Only a text starting with "0" and one of b, o, d, x or X picks a base; any other text,
        // even "0z", is read as decimal.
        if (t.size() >= 2 && t[0] == '0') {
            switch (t[1]) {
            case 'b':
                basis = 2;
                break;
            case 'o':
                basis = 8;
                break;
            case 'd':
                basis = 10;
                break;
            case 'x':
            case 'X':
                basis = 16;
                break;
            default:
                break;
            }
        }
        if (basis == 0) {
            ergebnis_izahl(result, ganzzahl_lesen(t, 10));
            return 0;
        }
        // 99 marks a byte that is no digit in any base, so the comparison with basis turns it into
        // -1.
        auto ziffer = [basis](char c) -> int {
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : 99;
            return d < basis ? d : -1;
        };
        // The third byte starts the value when it is a digit; the digits
        // from the fourth byte on accumulate, wrapping at 64 bits.
        u64 s = 0;
        // Trace for "0x1f": the third byte gives s = 1, then 'f' gives 1*16 + 15 = 31; "0x" alone
        // gives 0.
        if (t.size() > 2 && ziffer(t[2]) >= 0) s = static_cast<u64>(ziffer(t[2]));
        for (size_t i = 3; i < t.size() && ziffer(t[i]) >= 0; ++i)
            s = s * static_cast<u64>(basis) + static_cast<u64>(ziffer(t[i]));
        ergebnis_izahl(result, static_cast<int64_t>(s));
        return 0;
    }
    // A byte holding a digit character gives its digit value, '7' gives 7; any other byte falls
    // through to the type error.
    if (v.term_typ == BYTE && v.byte >= '0' && v.byte <= '9') {
        ergebnis_izahl(result, v.byte - '0');
        return 0;
    }
    if (v.term_typ != IZAHL) return falscher_typ(ip.protokoll, 4204, "dec", v.term_typ);
    std::string t;
    text_anhaengen(t, v.izahl);
    // An integer becomes decimal text, padded with zeros to a width of at most 16.
    links_auffuellen(t, breite(larg, 16));
    ergebnis_text(result, std::move(t));
    return 0;
}

} // namespace

int32_t ganzteil(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0)
        return meldung(ip.protokoll, "src/osra", 4309, " int Rechtsargument Fehler\n");
    switch (v.term_typ) {
    case IZAHL:
        ergebnis_izahl(result, v.izahl);
        return 0;
    case RZAHL:
        // Truncated toward zero; the denominator is positive, so even
        // -2^63/1 divides without overflow.
        ergebnis_izahl(result, v.rzahl.zaehler / v.rzahl.nenner);
        return 0;
    case FZAHL:
        // NaN and floats beyond 64 bits have no integer to truncate to.
        if (v.fzahl >= -9223372036854775808.0 && v.fzahl < 9223372036854775808.0) {
            // The cast truncates toward zero: -2.7 gives -2.
            ergebnis_izahl(result, static_cast<int64_t>(v.fzahl));
            return 0;
        }
        break;
    case BYTE:
        ergebnis_izahl(result, v.byte);
        return 0;
    case TEXT:
        // A text is read as decimal up to its first other byte: "12abc" gives 12, "abc" gives 0.
        ergebnis_izahl(result, ganzzahl_lesen(v.text, 10));
        return 0;
    default:
        break;
    }
    return meldung(ip.protokoll, "src/osra", 4321,
                   " int benoetigt einen rechtsoperanden typ izahl oder fzahl\n");
}

int32_t gleitwert(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0) return meldung(ip.protokoll, "src/osra", 4326, "\n");
    // The right operand is evaluated before a left operand is refused, so its side effects happen
    // even then.
    if (larg || !rarg)
        return meldung(ip.protokoll, "src/osra", 4328, " Operation float ohne Rechtsargument\n");
    double d;
    switch (v.term_typ) {
    case IZAHL:
    case RZAHL:
    case FZAHL:
        // zu_fzahl turns the number into its float form inside v, which is read right after.
        ip.zu_fzahl(v);
        d = v.fzahl;
        break;
    case TEXT:
        d = gleitzahl_lesen(v.text);
        break;
    default:
        return meldung(
            ip.protokoll, "src/osra", 4334,
            " float benoetigt einen rechtsoperanden typ izahl, rzahl, fzahl oder text\n");
    }
    ergebnis_fzahl(result, d);
    return 0;
}

namespace {

// A float is rounded to single precision and its bits stored low byte first: 1.0 has the bits
// 0x3F800000 and gives the bytes 00 00 80 3F.
int32_t float32(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0) return meldung(ip.protokoll, "src/osra", 4339, "\n");
    if (larg || !rarg)
        return meldung(ip.protokoll, "src/osra", 4341, " Operation float ohne Rechtsargument\n");
    if (v.term_typ == FZAHL) {
        const float f = static_cast<float>(v.fzahl);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        std::string t;
        text_le(t, bits, 4);
        ergebnis_text(result, std::move(t));
        return 0;
    }
    // Only a text of exactly four bytes is decoded; any other length falls to the message.
    if (v.term_typ == TEXT && v.text.size() == 4) {
        const uint32_t bits = static_cast<uint32_t>(wert_le(v.text));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        ergebnis_fzahl(result, static_cast<double>(f));
        return 0;
    }
    return meldung(ip.protokoll, "src/osra", 4356,
                   " float benoetigt einen rechtsoperanden typ fzahl oder text\n");
}

int32_t zaehler(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0) return meldung(ip.protokoll, "src/osra", 4361, "\n");
    if (v.term_typ != RZAHL)
        return meldung(ip.protokoll, "src/osra", 4363, " Operation zaehler argument fehler\n");
    // The fraction is normalized in the local copy v before its part is read.
    ip.normalize_rational(&v.rzahl);
    ergebnis_izahl(result, v.rzahl.zaehler);
    return 0;
}

int32_t nenner(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0) return meldung(ip.protokoll, "src/osra", 4370, "\n");
    if (v.term_typ != RZAHL)
        return meldung(ip.protokoll, "src/osra", 4372, " Operation nenner argument fehler\n");
    ip.normalize_rational(&v.rzahl);
    ergebnis_izahl(result, v.rzahl.nenner);
    return 0;
}

int32_t int8(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0)
        return meldung(ip.protokoll, "src/osra", 4442, " int8 Rechtsargument Fehler\n");
    if (v.term_typ == IZAHL) {
        std::string t;
        // Keeps the low 8 bits: 300 gives the single byte 44.
        text_le(t, static_cast<u64>(v.izahl), 1);
        ergebnis_text(result, std::move(t));
        return 0;
    }
    if (v.term_typ == TEXT && v.text.size() == 1) {
        // The byte is read unsigned, so the result lies in 0 to 255.
        ergebnis_izahl(result, static_cast<unsigned char>(v.text[0]));
        return 0;
    }
    if (v.term_typ == BYTE) {
        ergebnis_izahl(result, v.byte);
        return 0;
    }
    return meldung(ip.protokoll, "src/osra", 4464,
                   " int8 Rechtsargument int oder text mit len 1 !\n");
}

int32_t int_bild(Lauf& ip, Term* larg, Term* rarg, Term* result, int bytes) {
    // Each word names itself when it refuses a left operand.
    static const BildMeldungen m16 = {
        4469, 4471, 4486, " Operation int16 benoetigt kein Linksargument\n",
        " int16 benoetigt einen rechtsoperanden typ izahl oder text len 2\n"};
    static const BildMeldungen m32 = {
        4491, 4493, 4508, " Operation int32 benoetigt kein Linksargument\n",
        " int32 benoetigt einen rechtsoperanden typ izahl oder text\n"};
    // The static tables are picked by size; any size other than 2 uses the int32 messages.
    const BildMeldungen& m = bytes == 2 ? m16 : m32;
    Term v;
    if (ip.wert(rarg, &v) != 0) return meldung(ip.protokoll, "src/osra", m.auswertung, "\n");
    if (larg) return meldung(ip.protokoll, "src/osra", m.links, m.links_text);
    if (rarg && v.term_typ == IZAHL) {
        std::string t;
        // Keeps the low bytes: 65536 with two bytes gives two NUL bytes.
        text_le(t, static_cast<u64>(v.izahl), bytes);
        ergebnis_text(result, std::move(t));
        return 0;
    }
    if (rarg && v.term_typ == TEXT && v.text.size() == static_cast<size_t>(bytes)) {
        const u64 x = wert_le(v.text);
        // The image is sign-extended through the narrow type: the bytes ff ff give -1, not 65535.
        ergebnis_izahl(result, bytes == 2 ? static_cast<int64_t>(static_cast<int16_t>(x))
                                          : static_cast<int64_t>(static_cast<int32_t>(x)));
        return 0;
    }
    return meldung(ip.protokoll, "src/osra", m.fehler, m.fehler_text);
}

int32_t int16(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    return int_bild(ip, larg, rarg, result, 2);
}

int32_t int32(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    return int_bild(ip, larg, rarg, result, 4);
}

// Reverses the byte order of a 2 or 4 byte text: the bytes 12 34 become 34 12; a left operand or a
// missing right one is refused.
int32_t tausch(Lauf& ip, Term* larg, Term* rarg, Term* result, int bytes) {
    static const BildMeldungen m16 = {4514, 4516, 4525,
                                      " swap16 Aufruf ohne Links- aber mit Rechtsargument!\n",
                                      " swap16 benoetigt rechtsoperanden typ text len 2!\n"};
    static const BildMeldungen m32 = {4531, 4533, 4544,
                                      " swap32 Aufruf ohne Links- aber mit Rechtsargument!\n",
                                      " swap32 benoetigt rechtsoperanden typ text len 4!\n"};
    const BildMeldungen& m = bytes == 2 ? m16 : m32;
    Term v;
    if (ip.wert(rarg, &v) != 0) return meldung(ip.protokoll, "src/osra", m.auswertung, "\n");
    if (larg || !rarg) return meldung(ip.protokoll, "src/osra", m.links, m.links_text);
    if (v.term_typ != TEXT || v.text.size() != static_cast<size_t>(bytes))
        return meldung(ip.protokoll, "src/osra", m.fehler, m.fehler_text);
    // The local copy v is reversed and moved into the result, so the operand itself is never
    // changed.
    std::reverse(v.text.begin(), v.text.end());
    ergebnis_text(result, std::move(v.text));
    return 0;
}

int32_t swap16(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    return tausch(ip, larg, rarg, result, 2);
}

int32_t swap32(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    return tausch(ip, larg, rarg, result, 4);
}

} // namespace

// Rows without a fifth field leave the operand checks to their handlers: float, float32, int16,
// int32, swap16 and swap32 test larg and rarg themselves.
WortGruppe woerter_umwandlung() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- number and type conversions
        {"typeofall", &typeofall, 0, 9, keine(4066, " operanden fehler bei typeofall \n")},
        {"typeof", &typeof, 0, 9, ohne_links(4074, " operanden fehler bei typeof \n")},
        {"hex", &hex, 0, 9, mit_rechts(4163, " Operation hex ohne Rechtsargument\n")},
        {"oct", &oct, 0, 9, mit_rechts(4141, " Operation oct ohne Rechtsargument\n")},
        {"bin", &bin, 0, 9, mit_rechts(4099, " Operation bin ohne Rechtsargument\n")},
        {"dec", &dec, 0, 9, mit_rechts(4202, " Operation dec ohne Rechtsargument\n")},
        {"int", &ganzteil, 0, 9, nur_rechts(4306, " 'int'-Operation ohne Rechtsargument\n")},
        {"float", &gleitwert, 0, 9},
        {"zaehler", &zaehler, 0, 9, nur_rechts(4363, " Operation zaehler argument fehler\n")},
        {"nenner", &nenner, 0, 9, nur_rechts(4372, " Operation nenner argument fehler\n")},
        {"float32", &float32, 0, 9},
        {"int8", &int8, 0, 9, nur_rechts(4439, " int8 ohne Links- aber mit Rechtsargument aufrufen!\n")},
        {"int16", &int16, 0, 9},
        {"int32", &int32, 0, 9},
        {"swap16", &swap16, 0, 9},
        {"swap32", &swap32, 0, 9},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
