// printf of one value ("src/osra"): the format is parsed conversion by
// conversion, and the value is handed over in exactly the C type that the one
// conversion's length modifier names.
#include "osra/printf_format.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

constexpr int puffer_groesse = 256; // 255 bytes and the NUL

enum class Laenge { keine, hh, h, l, ll, j, z, t, L };

struct Umwandlung {
    Laenge laenge = Laenge::keine;
    char zeichen = 0;
};

// Moves over a width or precision; false when it exceeds what the buffer
// can take, so the C library is never asked to lay out gigabytes of padding.
bool zahl_passt(const char*& p) {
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
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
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
        if (!*p || !std::strchr("diouxXcfFeEgGaAs", *p)) return false;
        if (++anzahl > 1) return false;
        u.laenge = l;
        u.zeichen = *p;
    }
    return anzahl == 1;
}

template <class T> int drucke(char* buf, const char* f, T v) {
    return std::snprintf(buf, puffer_groesse, f, v);
}

// An integer in the type the modifier names; without one (or with h, hh,
// which promote to int) the conversion sees the low 32 bits.
int drucke_ganz(char* buf, const char* f, const Umwandlung& u, int64_t v) {
    bool vorzeichen = u.zeichen == 'd' || u.zeichen == 'i';
    uint64_t w = static_cast<uint64_t>(v);
    using ssize = std::make_signed_t<size_t>;
    using uptrdiff = std::make_unsigned_t<ptrdiff_t>;
    if (u.zeichen == 'c') {
        if (u.laenge != Laenge::keine) return -1;
        return drucke(buf, f, static_cast<int>(static_cast<unsigned char>(w)));
    }
    switch (u.laenge) {
    case Laenge::keine:
    case Laenge::hh:
    case Laenge::h:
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
        return -1;
    }
    return -1;
}

} // namespace

int32_t printf_eins(const char* format, const PrintfWert& wert, std::string& out) {
    out.clear();
    Umwandlung u;
    if (!pruefe_format(format, u)) return 1;
    bool ganz = std::strchr("diouxXc", u.zeichen) != nullptr;
    bool text = u.zeichen == 's';
    char buf[puffer_groesse];
    int n = -1;
    switch (wert.art) {
    case PrintfWert::ganz:
        if (!ganz) return 1;
        n = drucke_ganz(buf, format, u, wert.izahl);
        break;
    case PrintfWert::gleit:
        if (ganz || text) return 1;
        if (u.laenge == Laenge::L) {
            n = drucke(buf, format, static_cast<long double>(wert.fzahl));
        } else if (u.laenge == Laenge::keine || u.laenge == Laenge::l) {
            n = drucke(buf, format, wert.fzahl);
        }
        break;
    case PrintfWert::kette:
        if (!text || u.laenge != Laenge::keine) return 1;
        n = drucke(buf, format, wert.text);
        break;
    }
    // A result beyond the buffer is refused rather than silently cut.
    if (n < 0 || n >= puffer_groesse) return 1;
    out.assign(buf, std::strlen(buf));
    return 0;
}
