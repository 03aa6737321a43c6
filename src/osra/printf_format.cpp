// printf of one value ("src/osra"): the format is parsed conversion by
// conversion, and the value is handed over in exactly the C type that the one
// conversion's length modifier names.
#include "osra/printf_format.h"
#include "kurzkopie.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

// The buffer size as an int, the type snprintf returns and the width and precision checks compare
// against; 256, so every accepted result is at most 255 bytes plus its NUL.
constexpr int puffer_groesse = static_cast<int>(printf_puffer);

// The C length modifiers in the order they are tested; keine is a conversion without one.
enum class Laenge { keine, hh, h, l, ll, j, z, t, L };

struct Umwandlung {
    Laenge laenge = Laenge::keine;
    char zeichen = 0;
};

// Moves over a width or precision; false when it exceeds what the buffer
// can take, so the C library is never asked to lay out gigabytes of padding.
bool zahl_passt(const char*& p) {
    // The value stops growing once it reaches the bound, so a long digit run cannot overflow int;
    // "%300d" is refused as soon as the third digit makes 300.
    int v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        if (v >= puffer_groesse) return false;
    }
    return true;
}

// Finds the one conversion of the format; false when there is none, more than
// one, or one the C library would take an argument for that we cannot give.
bool pruefe_format(const char* f, Umwandlung& u) {
    int anzahl = 0;
    for (const char* p = f; *p; ++p) {
        if (*p != '%') continue;
        // At a '%' that ends the format this reaches the NUL, and the test below the modifier
        // switch refuses it, so the loop never steps past the end.
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        // A '$' after digits is a positional argument such as "%1$d"; a '*' would take the width
        // from a further argument.
        if (!zahl_passt(p) || *p == '$' || *p == '*') return false;
        if (*p == '.') {
            ++p;
            if (!zahl_passt(p) || *p == '*' || *p == '$') return false;
        }
        Laenge l = Laenge::keine;
        switch (*p) {
        case 'h':
            if (p[1] == 'h') {
                l = Laenge::hh;
                ++p;
            } else {
                l = Laenge::h;
            }
            ++p;
            break;
        case 'l':
            if (p[1] == 'l') {
                l = Laenge::ll;
                ++p;
            } else {
                l = Laenge::l;
            }
            ++p;
            break;
        case 'j':
            l = Laenge::j;
            ++p;
            break;
        case 'z':
            l = Laenge::z;
            ++p;
            break;
        case 't':
            l = Laenge::t;
            ++p;
            break;
        case 'L':
            l = Laenge::L;
            ++p;
            break;
        default:
            break;
        }
        // 'n' and 'p' are not in the list, so a format can neither write through a pointer nor
        // print one.
        if (!*p || !std::strchr("diouxXcfFeEgGaAs", *p)) return false;
        // A second conversion is refused even when it is well formed, as is a format with none.
        if (++anzahl > 1) return false;
        u.laenge = l;
        u.zeichen = *p;
    }
    return anzahl == 1;
}

// The type T chosen by the caller is the type the variadic argument carries, which is how each
// modifier gets the C type it names; the result is what snprintf would have written, which can
// exceed the buffer.
template <class T> int drucke(char* buf, const char* f, T v) {
    return std::snprintf(buf, puffer_groesse, f, v);
}

// An integer in the type the modifier names; without one (or with h, hh,
// which promote to int) the conversion sees the low 32 bits.
int drucke_ganz(char* buf, const char* f, const Umwandlung& u, int64_t v) {
    // Only d and i are signed; o, u, x and X take the unsigned type of the same width.
    bool vorzeichen = u.zeichen == 'd' || u.zeichen == 'i';
    uint64_t w = static_cast<uint64_t>(v);
    using ssize = std::make_signed_t<size_t>;
    using uptrdiff = std::make_unsigned_t<ptrdiff_t>;
    if (u.zeichen == 'c') {
        if (u.laenge != Laenge::keine) return -1;
        // A modifier such as "%lc" would expect another argument type and is refused; otherwise
        // only the low byte is passed, so 321 prints as the byte 65.
        return drucke(buf, f, static_cast<int>(static_cast<unsigned char>(w)));
    }
    switch (u.laenge) {
    case Laenge::keine:
    case Laenge::hh:
    case Laenge::h:
        // 4294967297 keeps its low 32 bits and prints as 1; -1 becomes 0xFFFFFFFF, printed as -1
        // by %d and 4294967295 by %u.
        if (vorzeichen) return drucke(buf, f, static_cast<int>(static_cast<uint32_t>(w)));
        return drucke(buf, f, static_cast<unsigned>(static_cast<uint32_t>(w)));
    case Laenge::l:
        if (vorzeichen) return drucke(buf, f, static_cast<long>(w));
        return drucke(buf, f, static_cast<unsigned long>(w));
    case Laenge::ll:
        if (vorzeichen) return drucke(buf, f, static_cast<long long>(w));
        return drucke(buf, f, static_cast<unsigned long long>(w));
    case Laenge::j:
        if (vorzeichen) return drucke(buf, f, static_cast<intmax_t>(w));
        return drucke(buf, f, static_cast<uintmax_t>(w));
    case Laenge::z:
        if (vorzeichen) return drucke(buf, f, static_cast<ssize>(w));
        return drucke(buf, f, static_cast<size_t>(w));
    case Laenge::t:
        if (vorzeichen) return drucke(buf, f, static_cast<ptrdiff_t>(w));
        return drucke(buf, f, static_cast<uptrdiff>(w));
    case Laenge::L:
        // L belongs to floating conversions only.
        return -1;
    }
    return -1;
}

} // namespace

int32_t printf_eins(const char* format, const PrintfWert& wert, std::string& out) {
    // Emptied first, so each refusal below leaves out empty.
    out.clear();
    Umwandlung u;
    if (!pruefe_format(format, u)) return 1;
    bool ganz = std::strchr("diouxXc", u.zeichen) != nullptr;
    bool text = u.zeichen == 's';
    char buf[puffer_groesse];
    // Stays -1 when a floating value meets h, hh, ll, j, z or t, and is then refused below.
    int n = -1;
    switch (wert.art) {
    case PrintfWert::ganz:
        if (!ganz) return 1;
        n = drucke_ganz(buf, format, u, wert.izahl);
        break;
    case PrintfWert::gleit:
        if (ganz || text) return 1;
        if (u.laenge == Laenge::L) {
            // %Lf reads a long double, so the double is widened.
            n = drucke(buf, format, static_cast<long double>(wert.fzahl));
        } else if (u.laenge == Laenge::keine || u.laenge == Laenge::l) {
            n = drucke(buf, format, wert.fzahl);
        }
        break;
    case PrintfWert::kette:
        // "%ls" would read a wide string, so only a plain %s takes the text.
        if (!text || u.laenge != Laenge::keine) return 1;
        n = drucke(buf, format, wert.text);
        break;
    }
    // A result beyond the buffer is refused rather than silently cut.
    if (n < 0 || n >= puffer_groesse) return 1;
    out.assign(buf, std::strlen(buf));
    return 0;
}

bool printf_zerlegen(const char* format, PrintfPlan& plan) {
    // Reset so a reused plan starts with no precision (-1) and eigen false.
    plan = PrintfPlan();
    Umwandlung u;
    // Checked first, so the walk below meets exactly one conversion whose width and precision are
    // below 256.
    if (!pruefe_format(format, u)) return false;
    // Literal text goes into vor until the conversion, then into nach.
    std::string* text = &plan.vor;
    bool raute = false;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            text->push_back(*p);
            continue;
        }
        ++p;
        if (*p == '%') {
            text->push_back('%');
            continue;
        }
        for (; *p && std::strchr("-+ #0", *p); ++p) {
            plan.links |= *p == '-';
            plan.plus |= *p == '+';
            plan.blank |= *p == ' ';
            plan.null |= *p == '0';
            raute |= *p == '#';
        }
        for (; *p >= '0' && *p <= '9'; ++p) plan.breite = plan.breite * 10 + (*p - '0');
        if (*p == '.') {
            // A '.' without digits, as in "%.d", is precision 0, not the -1 of no precision.
            plan.praezision = 0;
            for (++p; *p >= '0' && *p <= '9'; ++p)
                plan.praezision = plan.praezision * 10 + (*p - '0');
        }
        while (*p && !std::strchr("diouxXcfFeEgGaAs", *p)) ++p; // the length, checked above
        plan.zeichen = *p;
        text = &plan.nach;
    }
    // h, hh, z, t and L become -1, which keeps d and i away from the code in this file.
    switch (u.laenge) {
    case Laenge::keine:
        plan.laenge = 0;
        break;
    case Laenge::l:
        plan.laenge = 1;
        break;
    case Laenge::ll:
    case Laenge::j:
        plan.laenge = 2;
        break;
    default:
        plan.laenge = -1;
        break;
    }
    if (plan.zeichen == 's')
        plan.eigen = plan.laenge == 0 && !plan.plus && !plan.blank && !plan.null && !raute;
    else if (plan.zeichen == 'd' || plan.zeichen == 'i')
        plan.eigen = plan.laenge >= 0 && !raute;
    return true;
}

int printf_eigen(const PrintfPlan& plan, const PrintfWert& wert, char* buf) {
    // 24 bytes hold the 20 digits of the largest magnitude.
    char ziffern[24];
    const char* inhalt;
    size_t n_inhalt;
    size_t nullen = 0;
    char zeichen = 0;
    if (plan.zeichen == 's') {
        if (wert.art != PrintfWert::kette) return -1;
        inhalt = wert.text;
        n_inhalt = std::strlen(wert.text);
        // "%.3s" of "abcdef" keeps "abc".
        if (plan.praezision >= 0 && n_inhalt > static_cast<size_t>(plan.praezision))
            n_inhalt = static_cast<size_t>(plan.praezision);
    } else {
        if (wert.art != PrintfWert::ganz) return -1;
        // Without a length the conversion sees the low 32 bits.
        int64_t v =
            plan.laenge == 0
                ? static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wert.izahl)))
                : wert.izahl;
        // Negated in unsigned arithmetic, so INT64_MIN gives 9223372036854775808 without overflow.
        uint64_t betrag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        char* e = ziffern + sizeof ziffern;
        char* a = e;
        while (betrag) {
            *--a = static_cast<char>('0' + betrag % 10);
            betrag /= 10;
        }
        // Zero with precision 0 prints no digit at all, as C does; otherwise zero is one '0'.
        if (a == e && plan.praezision != 0) *--a = '0';
        inhalt = a;
        n_inhalt = static_cast<size_t>(e - a);
        // "%.5d" of 42 gives three zeros, "00042".
        if (plan.praezision > 0 && static_cast<size_t>(plan.praezision) > n_inhalt)
            nullen = static_cast<size_t>(plan.praezision) - n_inhalt;
        // '-' wins over '+', which wins over ' '.
        zeichen = v < 0 ? '-' : plan.plus ? '+' : plan.blank ? ' ' : 0;
    }
    const size_t belegt = (zeichen ? 1 : 0) + nullen + n_inhalt;
    // "%6d" of -42 occupies 3 bytes, leaving 3 to fill.
    size_t fuell = static_cast<size_t>(plan.breite) > belegt ? plan.breite - belegt : 0;
    // A result beyond what printf_eins's buffer holds is refused as there.
    const size_t gesamt = plan.vor.size() + fuell + belegt + plan.nach.size();
    // The same limit printf_eins applies through snprintf's count, so both refuse the same
    // results.
    if (gesamt >= printf_puffer) return -1;
    char* z = buf;
    auto kopiere = [&z](const char* q, size_t n) {
        kurz_kopieren(z, q, n);
        z += n;
    };
    auto fuelle = [&z](char c, size_t n) {
        kurz_fuellen(z, c, n);
        z += n;
    };
    kopiere(plan.vor.data(), plan.vor.size());
    // Spaces go before the sign unless left-justified or zero-filled; the '0' flag counts only
    // without precision and not for %s, as in C.
    if (!plan.links && !(plan.null && plan.praezision < 0 && plan.zeichen != 's')) {
        fuelle(' ', fuell);
        fuell = 0;
    }
    if (zeichen) *z++ = zeichen;
    if (!plan.links) {
        // "%06d" of -42 thus becomes "-00042".
        nullen += fuell; // the '0' flag fills between sign and digits
        fuell = 0;
    }
    fuelle('0', nullen);
    kopiere(inhalt, n_inhalt);
    fuelle(' ', fuell);
    kopiere(plan.nach.data(), plan.nach.size());
    // No NUL is written; the caller takes the length.
    return static_cast<int>(gesamt);
}

int32_t printf_plan(const PrintfPlan& plan, const char* format, const PrintfWert& wert,
                    std::string& out) {
    // Any other plan falls back on the format itself, so plan and format must come from the same
    // string.
    if (!plan.eigen) return printf_eins(format, wert, out);
    char buf[printf_puffer];
    const int n = printf_eigen(plan, wert, buf);
    if (n < 0) {
        // Emptied as printf_eins would leave it.
        out.clear();
        return 1;
    }
    out.assign(buf, static_cast<size_t>(n));
    return 0;
}
