// Text, Roman numeral, date and money conversions ("src/osra"): utf8, roem,
// datum, wochentag and cent, each both ways between a number and a text.
#include "kalender.h"
#include "osra/dirreader.h"
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/textformen_tabellen.h"
#include "osra/wortliste.h"
#include "sort_roem.h"
#include "speicherwache.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ostream>

namespace {

using namespace textformen;

// Lowercase ASCII letters are folded to uppercase before the lookup, so 'x' reads like 'X'; a zero
// from roem::wert marks a letter that is no numeral, which ends the scan in roemtoint_kern and is
// an error in roemtoint.
int64_t roem_ziffer(char c) {
    unsigned char g = static_cast<unsigned char>(c);
    if (g >= 'a' && g <= 'z') g = static_cast<unsigned char>(g - 32);
    return roem::wert(g);
}

// Visits the letters from the right; a run of letters below the last larger
// one is read the same way and subtracted, so IX is 9 and IIX is 8. Each
// nested run holds only smaller letters, so nesting stops after seven.
int64_t roemtoint_kern(const char* text, size_t laenge) {
    size_t i = 0;
    while (i < laenge && text[i] == ' ') ++i;
    // The numeral runs from the first non-blank up to the first letter that is no numeral;
    // anything after it is ignored.
    size_t e = i;
    while (e < laenge && roem_ziffer(text[e]) != 0) ++e;
    // The sum is unsigned so that subtracting a nested run before larger letters are added wraps
    // instead of overflowing a signed value.
    uint64_t summe = 0;
    int64_t letzter = 0;
    size_t j = e;
    while (j > i) {
        int64_t v = roem_ziffer(text[j - 1]);
        if (v >= letzter) {
            summe += static_cast<uint64_t>(v);
            letzter = v;
            --j;
            continue;
        }
        // k walks left over every letter smaller than letzter, so the whole run text[k, j) is read
        // recursively as one value.
        size_t k = j - 1;
        while (k > i && roem_ziffer(text[k - 1]) < letzter) --k;
        summe -= static_cast<uint64_t>(roemtoint_kern(text + k, j - k));
        j = k;
    }
    return static_cast<int64_t>(summe);
}

// The integer at the start of p as strtoll reads it (blanks, a sign,
// digits, saturating); minus tells whether the sign it saw was '-'.
int64_t ganzzahl_lesen(const char* p, bool& minus) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    // The sign is noted here because strtoll gives 0 for "-0", which would lose a minus that cent
    // needs.
    minus = *p == '-';
    return std::strtoll(p, nullptr, 10);
}

void wochentag_von(int64_t tag, std::string& out) {
    // C++ % keeps the sign of the dividend, so day -1 gives -1 here and 6 after the correction,
    // which is "Freitag".
    int64_t r = tag % 7;
    if (r < 0) r += 7;
    out = wochentage[r];
}

} // namespace

namespace wort {

namespace {

int32_t utf8(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0)
        return meldung(ip.protokoll, "src/osra", 4385, " utf Rechtsargument Fehler\n");
    if (v.term_typ == IZAHL) {
        // Only the low 32 bits of the integer count; for example 2^32 + 65 encodes as "A".
        int32_t c = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v.izahl)));
        std::string s;
        auto b = [](int64_t x) { return static_cast<char>(static_cast<unsigned char>(x)); };
        if (c <= 127) {
            s += b(c);
        } else if (c <= 2047) {
            // Example: 233 gives 0xC0 + 3 = 0xC3 and 0x80 + 41 = 0xA9, the two bytes C3 A9.
            s += b(0xC0 + (c >> 6));
            s += b(0x80 + (c & 63));
        } else if (c <= 65535) {
            s += b(0xE0 + (c >> 12));
            s += b(0x80 + ((c >> 6) & 63));
            s += b(0x80 + (c & 63));
        } else if (c <= 1114111) {
            s += b(0xF0 + (c >> 18));
            s += b(0x80 + ((c >> 12) & 63));
            s += b(0x80 + ((c >> 6) & 63));
            s += b(0x80 + (c & 63));
        } else {
            // Code points above 0x10FFFF yield the text "ERROR" with status 0, not a failure.
            s = "ERROR";
        }
        result->leeren();
        ergebnis_text(result, std::move(s));
        return 0;
    }
    // For text, the whole string must be exactly one sequence whose length matches its lead byte;
    // lead bytes are taken from C0 to DF, E0 to EF, or F0 to F4.
    if (v.term_typ != TEXT || v.text.empty())
        return meldung(ip.protokoll, "src/osra", 4433,
                       " utf8 Rechtsargument int oder text mit len >=1 \n");
    const std::string& t = v.text;
    auto u = [&](size_t i) { return static_cast<int64_t>(static_cast<unsigned char>(t[i])); };
    auto folge = [&](size_t i) { return u(i) >= 0x80 && u(i) <= 0xBF; };
    int64_t cp = -1;
    const size_t n = t.size();
    if (n == 1 && u(0) < 0x80)
        cp = u(0);
    else if (n == 2 && u(0) >= 0xC0 && u(0) <= 0xDF && folge(1))
        cp = ((u(0) - 0xC0) << 6) + (u(1) - 0x80);
    else if (n == 3 && u(0) >= 0xE0 && u(0) <= 0xEF && folge(1) && folge(2))
        cp = ((u(0) - 0xE0) << 12) + ((u(1) - 0x80) << 6) + (u(2) - 0x80);
    else if (n == 4 && u(0) >= 0xF0 && u(0) <= 0xF4 && folge(1) && folge(2) && folge(3))
        cp = ((u(0) - 0xF0) << 18) + ((u(1) - 0x80) << 12) + ((u(2) - 0x80) << 6) + (u(3) - 0x80);
    // cp stays -1 when no branch matched, for example for "ab", whose two bytes do not start with
    // a lead byte. The length and the first two byte values are logged, and 1 is returned without
    // meldung.
    if (cp < 0) {
        *ip.protokoll << "src/osra" << 4430 << " utf8 Rechtsargument ungueltiger utf8str" << n
                      << u(0) << (n > 1 ? u(1) : 0) << "\n";
        return 1;
    }
    result->leeren();
    ergebnis_izahl(result, cp);
    return 0;
}

int32_t roemtoint(Lauf& ip, const std::string& text, int64_t& out) {
    // An empty text passes this loop and reads as 0.
    for (char c : text)
        if (roem_ziffer(c) == 0)
            return meldung(ip.protokoll, "src/osra", 4593, " roemtoint fehler\n");
    out = roemtoint_kern(text.data(), text.size());
    return 0;
}

int32_t inttoroem(Lauf& ip, int64_t n, std::string& out) {
    if (n > 3999 || n < 1)
        return meldung(ip.protokoll, "src/osra", 4639, " Operation roem int >=4000 oder <=0 \n");
    out.clear();
    // Levels go from M down to I. Trace for 1994: M once leaves 994; at D, 994 >= 900 writes CM
    // and leaves 94; C is skipped; at L, 94 >= 90 writes XC and leaves 4; at I, 4 >= 4 writes IV.
    // The result is MCMXCIV. The range check keeps n below level 6's threshold of 4000, so letter
    // k + 1 never reaches index 7.
    for (int k = 6; k >= 0 && n != 0; --k) {
        if (n < roem_wert[k]) continue;
        if (n >= roem_schwelle[k]) {
            out += roem_buchstabe[2 * (k / 2)];
            out += roem_buchstabe[k + 1];
            n -= roem_schwelle[k];
        } else {
            while (n >= roem_wert[k]) {
                out += roem_buchstabe[k];
                n -= roem_wert[k];
            }
        }
    }
    return 0;
}

int32_t roem(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0) return meldung(ip.protokoll, "src/osra", 4667, "\n");
    if (v.term_typ == TEXT) {
        int64_t n = 0;
        if (roemtoint(ip, v.text, n) != 0) return 1;
        result->leeren();
        ergebnis_izahl(result, n);
        return 0;
    }
    if (v.term_typ != IZAHL)
        return meldung(ip.protokoll, "src/osra", 4668,
                       " Operation roem: Rechtsargument weder text noch int\n");
    std::string s;
    inttoroem(ip, v.izahl, s); // out of range: its message, and the empty numeral
    result->leeren();
    ergebnis_an_ort(result, TEXT);
    // Only a width written as a number right-aligns the numeral; the width
    // is the program's to choose, so the blanks are weighed before they are
    // made.
    if (larg && larg->term_typ == IZAHL && larg->izahl > static_cast<int64_t>(s.size())) {
        const uint64_t breite = static_cast<uint64_t>(larg->izahl);
        // Example: width 6 with "XIV" puts three blanks before the numeral. If either check fails,
        // 1 is returned and the numeral is not appended.
        if (zu_gross(breite, 1) ||
            !speicher_reicht([&] { result->text.assign(breite - s.size(), ' '); })) {
            *ip.protokoll << "src/osra" << 4669 << " Operation roem: Breite zu gross " << breite
                          << "\n";
            return 1;
        }
    }
    result->text += s;
    return 0;
}

int32_t datum(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    // With no right argument, the word behaves as jetzt.
    if (!rarg) return jetzt(ip, nullptr, nullptr, result);
    std::string optionen;
    if (larg) {
        Term o;
        if (ip.wert(larg, &o) != 0) return 1;
        // A left argument that is not text leaves the options empty; the options are passed as a
        // string to both conversion directions.
        if (o.term_typ == TEXT) optionen = o.text;
    }
    Term v;
    // A failed evaluation here returns 1 without a message of its own.
    if (ip.wert(rarg, &v) != 0) return 1;
    Kalender kal;
    switch (v.term_typ) {
    case TEXT: {
        int64_t tag = 0;
        kal.kal2int(v.text.c_str(), tag, optionen.c_str(), *ip.protokoll);
        result->leeren();
        ergebnis_izahl(result, tag);
        return 0;
    }
    case IZAHL: {
        std::string s;
        kal.int2kal(v.izahl, s, optionen.c_str(), *ip.protokoll);
        result->leeren();
        ergebnis_text(result, std::move(s));
        return 0;
    }
    case RDIRHANDLE: {
        // The object held by the term is read as a DirReader. Its zeit text becomes the result,
        // and the run is marked as having read the clock.
        const DirReader& leser = *static_cast<const DirReader*>(v.obj.get());
        ip.uhr_gelesen = true;
        result->leeren();
        ergebnis_text(result, leser.zeit);
        return 0;
    }
    default:
        return meldung(ip.protokoll, "src/osra", 4676,
                       " Operation datum: Rechtsargument weder text noch int noch Rdir\n");
    }
}

int32_t wochentag(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0)
        return meldung(ip.protokoll, "src/osra", 4691, " fehler bei wochentag\n");
    int64_t tag = 0;
    if (v.term_typ == IZAHL) {
        tag = v.izahl;
    } else if (v.term_typ == TEXT) {
        // A date text is converted with empty options; the resulting day number then picks the
        // name, so day 1 gives "Sonntag".
        Kalender().kal2int(v.text.c_str(), tag, "", *ip.protokoll);
    } else {
        return meldung(ip.protokoll, "src/osra", 4702, " fehler bei wochentag\n");
    }
    result->leeren();
    ergebnis_an_ort(result, TEXT);
    wochentag_von(tag, result->text);
    return 0;
}

int32_t cent(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0) return 1;
    if (v.term_typ == TEXT) {
        const char* t = v.text.c_str();
        bool minus = false, egal = false;
        // Euros keep their own sign and the minus is applied to the cents by subtraction. For
        // "-12,34", -1200 - 34 gives -1234. For "-0,50", euro is 0, but minus still makes the
        // result -50.
        int64_t euro = ganzzahl_lesen(t, minus);
        const char* komma = std::strchr(t, ',');
        int64_t cents = komma ? ganzzahl_lesen(komma + 1, egal) : 0;
        int64_t summe;
        // A saturated strtoll value or a too-large euro count fails either at the multiplication
        // by 100 or at adding the cents, and the word then reports a range error.
        bool ueber = __builtin_mul_overflow(euro, int64_t{100}, &summe);
        ueber = ueber || (minus ? __builtin_sub_overflow(summe, cents, &summe)
                                : __builtin_add_overflow(summe, cents, &summe));
        if (ueber)
            return meldung(ip.protokoll, "src/osra", 4744,
                           " Operation cent: Betrag ausserhalb des Zahlbereichs\n");
        result->leeren();
        ergebnis_izahl(result, summe);
        return 0;
    }
    if (v.term_typ != IZAHL)
        return meldung(ip.protokoll, "src/osra", 4743,
                       " Operation cent: Rechtsargument weder text noch int\n");
    // The magnitude in 64 unsigned bits, so the smallest integer has one too.
    uint64_t betrag = static_cast<uint64_t>(v.izahl);
    // Negating in unsigned arithmetic gives the magnitude even for the smallest int64, whose
    // magnitude 2^63 does not fit a signed value.
    if (v.izahl < 0) betrag = 0 - betrag;
    char buf[32];
    // Example: -5 becomes "-0,05". The widest output is a sign, 17 digits, a comma and two digits,
    // which fits the 32 bytes.
    std::snprintf(buf, sizeof buf, "%s%llu,%02u", v.izahl < 0 ? "-" : "",
                  static_cast<unsigned long long>(betrag / 100),
                  static_cast<unsigned>(betrag % 100));
    result->leeren();
    ergebnis_text(result, buf);
    return 0;
}

} // namespace

// Each row names a word and its handler, together with the number and message text given to
// mit_rechts, nur_rechts or links_nur_mit_rechts. std::size makes the group's length follow the
// rows.
WortGruppe woerter_textformen() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- text, Roman numeral, date and money conversions
        {"roem", &roem, 0, 9, mit_rechts(4666, " Operation roem ohne Rechtsargument\n")},
        {"datum", &datum, 0, 9, links_nur_mit_rechts(5724, " 'jetzt' benoetigt keine argumente !!!\n")},
        {"cent", &cent, 0, 9, nur_rechts(4742, " Operation cent: ohne Linksargument, mit Rechtsargument\n")},
        {"utf8", &utf8, 0, 9, nur_rechts(4382, " utf bitte mit Recht- aber ohne Linkssargument aufrufen!\n")},
        {"wochentag", &wochentag, 0, 9, nur_rechts(4687, " fehler bei wochentag\n")},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
