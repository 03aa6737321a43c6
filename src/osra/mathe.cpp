// Mathematics of Ostrivo ("src/osra"): the elementary functions, powers and
// roots, the logarithm to a base, remainder, absolute value and sign, binomial
// coefficients, the greatest common divisor, correlation and random numbers.
#include "osra/wort.h"
#include "osra/ausfuehren.h"
#include "osra/kern.h"
#include "osra/wortliste.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <iterator>
#include <ostream>

// pow reports its domain and range errors through errno; a build that lets
// the compiler drop errno would turn "NaN" answers into numbers.
#if defined(__FAST_MATH__) || defined(__NO_MATH_ERRNO__)
#error "the mathematics words need errno from the math library"
#endif

namespace {

using u64 = uint64_t;

// The generator keeps its state from run to run, like the C library's would,
// but with our own fixed sequence: 15-bit values, seed 1 at start.
uint32_t zufall_zustand = 1;

int32_t zufall() {
    zufall_zustand = zufall_zustand * 214013u + 2531011u;
    return static_cast<int32_t>((zufall_zustand >> 16) & 0x7FFF);
}

bool ist_zahl(const Term& t) {
    return t.term_typ == IZAHL || t.term_typ == RZAHL || t.term_typ == FZAHL;
}

double als_double(const Term& t) {
    switch (t.term_typ) {
    case IZAHL:
        return static_cast<double>(t.izahl);
    case RZAHL:
        return static_cast<double>(t.rzahl.zaehler) / static_cast<double>(t.rzahl.nenner);
    default:
        return t.fzahl;
    }
}

u64 betrag(int64_t v) {
    return v < 0 ? 0 - static_cast<u64>(v) : static_cast<u64>(v);
}

// Truncation toward zero into 32 or 64 bits; false outside the range (NaN
// too), where a plain conversion would be undefined.
bool als_int32(double d, int64_t& out) {
    if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
    out = static_cast<int64_t>(d);
    return true;
}
bool als_int64(double d, int64_t& out) {
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return false;
    out = static_cast<int64_t>(d);
    return true;
}

// m to the power n by squaring; false when the result leaves 64 bits. Once
// the squared base overflows while exponent bits remain, so would the result
// (|m| >= 2 then, and no square is 2^63).
bool ipow(int64_t m, u64 n, int64_t& out) {
    int64_t r = 1, b = m;
    while (n) {
        if ((n & 1) && __builtin_mul_overflow(r, b, &r)) return false;
        n >>= 1;
        if (n && __builtin_mul_overflow(b, b, &b)) return false;
    }
    out = r;
    return true;
}

// b^n <= x, without overflow.
bool potenz_hoechstens(u64 b, u64 n, u64 x) {
    unsigned __int128 p = 1;
    for (u64 i = 0; i < n; ++i) {
        p *= b;
        if (p > x) return false;
    }
    return true;
}

// The largest r with r^n <= x (n >= 1): the float root as a guess, then
// corrected by exact comparison, since the float root of 64 (degree 3) is
// 3.9999999999999996.
u64 iwurzel(u64 x, u64 n) {
    if (n == 1 || x < 2) return x;
    if (n >= 64) return 1;
    double g = std::pow(static_cast<double>(x), 1.0 / static_cast<double>(n));
    u64 r = g < 1.0 ? 1 : g >= 4294967296.0 ? 4294967295u : static_cast<u64>(g);
    while (r > 1 && !potenz_hoechstens(r, n, x)) --r;
    while (potenz_hoechstens(r + 1, n, x)) ++r;
    return r;
}

// C(n, k) modulo 2^64, the value of the recursion C(n-1, k-1) + C(n-1, k)
// with its wrapping sums, in k steps: the odd parts of the factors are
// invertible modulo 2^64, the powers of two are counted apart.
int64_t binomial(int64_t n, int64_t k) {
    if (k > n - k) k = n - k;
    u64 oben = 1, unten = 1;
    int zweier = 0;
    for (int64_t i = 1; i <= k; ++i) {
        u64 a = static_cast<u64>(n - k + i), b = static_cast<u64>(i);
        int za = __builtin_ctzll(a), zb = __builtin_ctzll(b);
        zweier += za - zb;
        oben *= a >> za;
        unten *= b >> zb;
    }
    u64 inv = unten; // correct to 3 bits for an odd number; each step doubles
    for (int s = 0; s < 5; ++s) inv *= 2 - unten * inv;
    u64 r = oben * inv;
    return static_cast<int64_t>(zweier >= 64 ? 0 : r << zweier);
}

} // namespace

void zufall_von_vorn() {
    zufall_zustand = 1;
}

namespace wort {

namespace {

int32_t trigon(Lauf& ip, Term*, Term* rarg, Term* result) {
    const int64_t art = result->izahl;
    Term v;
    if (ip.wert(rarg, &v) != 0) return 1;
    if (!ist_zahl(v)) return meldung(ip.protokoll, "src/osra", 3623, " Operanden fehler\n");
    const double x = als_double(v);
    double r;
    switch (art) {
    case 0:
        r = std::sin(x);
        break;
    case 1:
        r = std::cos(x);
        break;
    case 2:
        r = std::tan(x);
        break;
    case 3:
        r = std::asin(x);
        break;
    case 4:
        r = std::acos(x);
        break;
    case 5:
        r = std::atan(x);
        break;
    case 6:
        r = std::log(x) / 0.6931471805599453;
        break;
    case 7:
        r = std::log10(x);
        break;
    case 8:
        r = std::log(x);
        break;
    case 9:
        r = std::exp(x);
        break;
    default:
        r = std::sqrt(x);
        break;
    }
    ergebnis_fzahl(result, r);
    return 0;
}

int32_t pow(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term liste;
    if (ip.wert(rarg, &liste) != 0) return 1;
    if (liste.term_typ != TERMLIST || !liste.obj || liste.termlist()->size() != 2)
        return meldung(ip.protokoll, "src/osra", 3644, " pow benoetigt rechtsargument\n");
    Term b, e;
    if (ip.wert(&(*liste.termlist())[0], &b) != 0 || ip.wert(&(*liste.termlist())[1], &e) != 0)
        return 1;
    if (!ist_zahl(b) || !ist_zahl(e))
        return meldung(ip.protokoll, "src/osra", 3644, " pow benoetigt rechtsargument\n");
    errno = 0;
    const double r = std::pow(als_double(b), als_double(e));
    const bool fehler = errno == EDOM || errno == ERANGE;
    errno = 0;
    if (fehler)
        ergebnis_text(result, "NaN");
    else
        ergebnis_fzahl(result, r);
    return 0;
}

} // namespace

int32_t hoch(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term b, e;
    if (ip.wert(larg, &b) != 0 || ip.wert(rarg, &e) != 0) return 1;
    if (!ist_zahl(b)) {
        *ip.protokoll << "src/osra" << 3671 << "larg keine zahl " << b.term_typ << "\n";
        return 1;
    }
    if (!ist_zahl(e)) {
        *ip.protokoll << "src/osra" << 3673 << "rarg keine zahl " << e.term_typ << "\n";
        return 1;
    }
    auto zu_gross = [&] {
        return meldung(ip.protokoll, "src/osra", 3675, " hoch: ergebnis groesser als 64 bit\n");
    };
    // A power of -2 reaches -2^63, whose reciprocal would need the
    // denominator 2^63: beyond 64 bits like any other too large result.
    auto bruch = [&](int64_t z, int64_t n) {
        if (n == 0) return meldung(ip.protokoll, "src/osra", 3676, " hoch: Division durch NULL\n");
        if (!Bruch::passt_128(z, n, result->rzahl)) return zu_gross();
        ergebnis_an_ort(result, RZAHL);
        return 0;
    };

    if (e.term_typ == IZAHL && e.izahl == 0) {
        ergebnis_izahl(result, 1);
        return 0;
    }
    if (e.term_typ == IZAHL && b.term_typ != FZAHL) {
        const u64 n = betrag(e.izahl);
        if (b.term_typ == IZAHL) {
            int64_t p;
            if (!ipow(b.izahl, n, p)) return zu_gross();
            if (e.izahl > 0) {
                ergebnis_izahl(result, p);
                return 0;
            }
            return bruch(1, p);
        }
        int64_t z, c;
        if (!ipow(b.rzahl.zaehler, n, z) || !ipow(b.rzahl.nenner, n, c)) return zu_gross();
        return e.izahl > 0 ? bruch(z, c) : bruch(c, z);
    }
    if (e.term_typ == RZAHL && b.term_typ != FZAHL) {
        const int64_t q = e.rzahl.nenner;
        const double p = static_cast<double>(betrag(e.rzahl.zaehler));
        const bool negativ = e.rzahl.zaehler < 0;
        const double exponent = als_double(e);
        // The root is taken only when it is exact on a 32-bit power; the
        // checked conversions count everything outside that range as inexact.
        auto wurzel_von = [&](double basis, int64_t& w) {
            const double P = std::pow(basis, p);
            int64_t p32, probe;
            if (!als_int32(P, p32)) return false;
            const double R = std::pow(P, 1.0 / static_cast<double>(q));
            if (!als_int64(R, w)) return false;
            return als_int64(std::pow(static_cast<double>(w), static_cast<double>(q)), probe) &&
                   probe == p32;
        };
        if (b.term_typ == IZAHL) {
            if (b.izahl < 0) {
                ergebnis_text(result, "nan");
                return 0;
            }
            int64_t w;
            if (!wurzel_von(static_cast<double>(b.izahl), w)) {
                ergebnis_fzahl(result, std::pow(static_cast<double>(b.izahl), exponent));
                return 0;
            }
            if (negativ) return bruch(1, w);
            ergebnis_izahl(result, w);
            return 0;
        }
        if (b.rzahl.zaehler < 0) {
            ergebnis_text(result, "nan");
            return 0;
        }
        int64_t wz, wn;
        if (!wurzel_von(static_cast<double>(b.rzahl.zaehler), wz) ||
            !wurzel_von(static_cast<double>(b.rzahl.nenner), wn)) {
            ergebnis_fzahl(result, std::pow(als_double(b), exponent));
            return 0;
        }
        return negativ ? bruch(wn, wz) : bruch(wz, wn);
    }
    ergebnis_fzahl(result, std::pow(als_double(b), als_double(e)));
    return 0;
}

namespace {

int32_t potenz(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term b, e;
    if (ip.wert(larg ? larg : rarg, &b) != 0) return 1;
    if (larg && rarg) {
        if (ip.wert(rarg, &e) != 0) return 1;
    } else {
        e.term_typ = FZAHL;
        e.fzahl = 2.0;
    }
    // A fraction counts by its integer quotient here, so 7/2 is 3.
    auto als_basis = [](Term& t) {
        if (t.term_typ == RZAHL) {
            t.term_typ = FZAHL;
            t.fzahl = static_cast<double>(t.rzahl.zaehler / t.rzahl.nenner);
        }
        return t.term_typ == IZAHL || t.term_typ == FZAHL;
    };
    if (!als_basis(b)) return meldung(ip.protokoll, "src/osra", 3812, "unzulaessiger typ\n");
    if (!als_basis(e)) return meldung(ip.protokoll, "src/osra", 3816, "unzulaessiger typ\n");
    ergebnis_fzahl(result, std::pow(als_double(b), als_double(e)));
    return 0;
}

int32_t wurzel(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term n, x;
    if (larg) {
        if (ip.wert(larg, &n) != 0) return 1;
    } else {
        n.term_typ = IZAHL;
        n.izahl = 2;
    }
    if (ip.wert(rarg, &x) != 0) return 1;
    if (n.term_typ == IZAHL && x.term_typ == IZAHL) {
        // The exact integer root, truncated toward zero. Under a negative
        // degree the reciprocal of the root is below 1 unless the radicand
        // is 1 or -1, and there is none of 0.
        const u64 grad = betrag(n.izahl);
        const bool gerade = (grad & 1) == 0;
        if (grad == 0) return meldung(ip.protokoll, "src/osra", 3842, "unzulaessiger typ\n");
        if (x.izahl < 0 && gerade)
            return meldung(ip.protokoll, "src/osra", 3846, "unzulaessiger typ\n");
        const u64 r = iwurzel(betrag(x.izahl), grad);
        int64_t w;
        if (n.izahl > 0) {
            w = static_cast<int64_t>(r);
        } else {
            const u64 b = betrag(x.izahl);
            if (b == 0) return meldung(ip.protokoll, "src/osra", 3846, "unzulaessiger typ\n");
            w = b == 1 ? 1 : 0;
        }
        ergebnis_izahl(result, x.izahl < 0 ? umlauf_negativ(w) : w);
        return 0;
    }
    if (!ist_zahl(n)) return meldung(ip.protokoll, "src/osra", 3842, "unzulaessiger typ\n");
    if (!ist_zahl(x)) return meldung(ip.protokoll, "src/osra", 3846, "unzulaessiger typ\n");
    ergebnis_fzahl(result, std::pow(als_double(x), 1.0 / als_double(n)));
    return 0;
}

int32_t log(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term b, x;
    if (ip.wert(larg, &b) != 0) return meldung(ip.protokoll, "src/osra", 3855, "\n");
    if (ip.wert(rarg, &x) != 0) return meldung(ip.protokoll, "src/osra", 3856, "\n");
    const double fb = ist_zahl(b) ? als_double(b) : 0.0;
    const double fx = ist_zahl(x) ? als_double(x) : 0.0;
    ergebnis_fzahl(result, std::log(fx) / std::log(fb));
    return 0;
}

} // namespace

int32_t mod(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term a, m;
    if (ip.wert(larg, &a) != 0 || ip.wert(rarg, &m) != 0) return 1;
    if (!larg || !rarg)
        return meldung(ip.protokoll, "src/osra", 3874, " mod benoetigt zwei operanden\n");
    if (a.term_typ == IZAHL && m.term_typ == IZAHL) {
        if (m.izahl == 0) return meldung(ip.protokoll, "src/osra", 3876, " mod durch 0\n");
        // The quotient 2^63 does not exist, so neither does its remainder.
        if (m.izahl == -1 && a.izahl == INT64_MIN)
            return meldung(ip.protokoll, "src/osra", 3877, " mod: ueberlauf\n");
        ergebnis_izahl(result, a.izahl % m.izahl);
        return 0;
    }
    if (!ist_zahl(a)) return meldung(ip.protokoll, "src/osra", 3885, "unzulaessiger typ\n");
    if (!ist_zahl(m)) return meldung(ip.protokoll, "src/osra", 3889, "unzulaessiger typ\n");
    ergebnis_fzahl(result, std::fmod(als_double(a), als_double(m)));
    return 0;
}

int32_t abs(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0) return meldung(ip.protokoll, "src/osra", 3898, "\n");
    if (v.term_typ == IZAHL) {
        // Computed unsigned: the magnitude of -2^63 wraps back to itself.
        ergebnis_izahl(result, static_cast<int64_t>(betrag(v.izahl)));
        return 0;
    }
    if (v.term_typ == FZAHL) {
        ergebnis_fzahl(result, v.fzahl < 0 ? -v.fzahl : v.fzahl);
        return 0;
    }
    return meldung(ip.protokoll, "src/osra", 3913, "unzulaessiger typ\n");
}

int32_t sign(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0)
        return meldung(ip.protokoll, "src/osra", 7611, " sign auswertungsfehler\n");
    if (v.term_typ == IZAHL) {
        ergebnis_izahl(result, (v.izahl > 0) - (v.izahl < 0));
        return 0;
    }
    if (v.term_typ == FZAHL || v.term_typ == RZAHL) {
        const double d = als_double(v);
        ergebnis_izahl(result, (d > 0) - (d < 0));
        return 0;
    }
    return meldung(ip.protokoll, "src/osra", 7616, " sign argument fehler\n");
}

namespace {

int32_t bino(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    ergebnis_an_ort(result, IZAHL);
    Term n, k;
    if (ip.wert(larg, &n) != 0) return meldung(ip.protokoll, "src/osra", 3927, "\n");
    if (ip.wert(rarg, &k) != 0) return meldung(ip.protokoll, "src/osra", 3928, "\n");
    if (n.term_typ != IZAHL || k.term_typ != IZAHL || n.izahl < 0 || k.izahl < 0 ||
        k.izahl > n.izahl)
        return meldung(ip.protokoll, "src/osra", 3930, " operanden fehler bei bino \n");
    result->izahl = binomial(n.izahl, k.izahl);
    return 0;
}

int32_t biko(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term* erst;
    Term* zweit;
    long nr; // the first number of the form's message set
    if (!larg && rarg && rarg->term_typ == TERMLIST && rarg->obj && rarg->termlist()->size() == 2) {
        erst = &(*rarg->termlist())[0];
        zweit = &(*rarg->termlist())[1];
        nr = 3938;
    } else if (larg && rarg) {
        erst = larg;
        zweit = rarg;
        nr = 3946;
    } else {
        return meldung(ip.protokoll, "src/osra", 3953, "biko operanden fehler\n");
    }
    Term n, k;
    if (ip.wert(erst, &n) != 0)
        return meldung(ip.protokoll, "src/osra", nr, "biko operanden fehler\n");
    if (ip.wert(zweit, &k) != 0)
        return meldung(ip.protokoll, "src/osra", nr + 1, "biko operanden fehler\n");
    if (n.term_typ != IZAHL)
        return meldung(ip.protokoll, "src/osra", nr + 2, "biko operanden fehler\n");
    if (k.term_typ != IZAHL)
        return meldung(ip.protokoll, "src/osra", nr + 3, "biko operanden fehler\n");
    if (n.izahl < 0 || k.izahl < 0 || n.izahl < k.izahl) {
        *ip.protokoll << "src/osra" << nr + 5 << "biko " << n.izahl << " < " << k.izahl << "\n";
        return 1;
    }
    ergebnis_izahl(result, binomial(n.izahl, k.izahl));
    return 0;
}

int32_t ggt(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term a, b;
    if (ip.wert(larg, &a) != 0) return meldung(ip.protokoll, "src/osra", 3962, "\n");
    if (ip.wert(rarg, &b) != 0) return meldung(ip.protokoll, "src/osra", 3963, "\n");
    if (a.term_typ != IZAHL || b.term_typ != IZAHL)
        return meldung(ip.protokoll, "src/osra", 3965, " ggt benoetigt zwei ganze zahlen\n");
    u64 x = betrag(a.izahl), y = betrag(b.izahl);
    while (x != 0 && y != 0) {
        if (x <= y)
            y %= x;
        else
            x %= y;
    }
    ergebnis_izahl(result, static_cast<int64_t>(x + y));
    return 0;
}

int32_t korrel(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    auto vektor = [&](Term* t) -> const FVektor* {
        if (t->term_typ != VARIABLE) return nullptr;
        Var* v = ip.var_von(t->lokal, t->izahl);
        return v ? v->gehaltener_fvektor() : nullptr;
    };
    const FVektor* x = vektor(larg);
    const FVektor* y = vektor(rarg);
    if (!x || !y || x->size() != y->size())
        return meldung(ip.protokoll, "src/osra", 3994, " operanden fehler bei korrel \n");
    const size_t n = x->size();
    double sx = 0, sy = 0;
    for (size_t i = 0; i < n; ++i) {
        sx += (*x)[i];
        sy += (*y)[i];
    }
    const double mx = sx / static_cast<double>(n), my = sy / static_cast<double>(n);
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < n; ++i) {
        const double dx = (*x)[i] - mx, dy = (*y)[i] - my;
        sxy += dy * dx;
        sxx += dx * dx;
        syy += dy * dy;
    }
    ergebnis_fzahl(result, sxy / std::sqrt(sxx * syy));
    return 0;
}

int32_t srand(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0) return 1;
    if (v.term_typ != IZAHL) ip.uhr_gelesen = true;
    const uint64_t saat = v.term_typ == IZAHL ? static_cast<uint64_t>(v.izahl)
                                              : static_cast<uint64_t>(std::time(nullptr));
    zufall_zustand = static_cast<uint32_t>(saat);
    ergebnis_izahl(result, 1);
    return 0;
}

int32_t rand(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term l, r;
    if (ip.wert(larg, &l) != 0 || ip.wert(rarg, &r) != 0) return 1;
    auto low32 = [](int64_t v) {
        return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v)));
    };
    const int64_t lo = l.term_typ == IZAHL ? low32(l.izahl) : 0;
    const int64_t hi = r.term_typ == IZAHL ? low32(r.izahl) : 32767;
    // The range's size in 64 bits, where every pair of 32-bit bounds has it
    // exactly: a range wider than the generator's values gives its first
    // 32768. Only the empty range has no remainder to draw.
    const int64_t m = hi - lo + 1;
    if (m == 0) return meldung(ip.protokoll, "src/osra", 4560, " rand: leerer bereich\n");
    ergebnis_izahl(result, lo + zufall() % m);
    return 0;
}

} // namespace

// The one shape of every word of trigon.
constexpr Form trigon_form = nur_rechts(3617, " Operanden fehler bei trigon\n");

WortGruppe woerter_mathe() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- mathematics
        {"potenz", &potenz, 0, 9, mit_operand(3803, " potenz ohne operanden \n")},
        {"wurzel", &wurzel, 0, 9, mit_rechts(3824, " wurzel ohne rechtsargument\n")},
        {"pow", &pow, 0, 9, nur_rechts(3644, " pow benoetigt rechtsargument\n")},
        {"log", &log, 0, 9, beide(3854, " log benoetigt zwei operanden\n")},
        {"mod", &mod, 0, 9},
        {"abs", &abs, 0, 9, nur_rechts(3897, " kein gueltiger absaufruf\n")},
        {"sign", &sign, 0, 9, nur_rechts(7607, " operanden fehler bei sign \n")},
        {"ggt", &ggt, 0, 9, beide(3961, " ggt benoetigt zwei operanden\n")},
        {"bino", &bino, 0, 9, beide(3926, " operanden fehler bei bino \n")},
        {"biko", &biko, 0, 9},
        {"korrel", &korrel, 0, 9, beide(3985, " operanden fehler bei korrel \n")},
        {"srand", &srand, 0, 9, ohne_links(4550, " Operation srand ohne Linksargumente aufrufen! \n")},
        {"rand", &rand, 0, 9},
        // --- family trigon (one handler, the subcode tells the words apart)
        {"sin", &trigon, 0, 9, trigon_form},
        {"cos", &trigon, 1, 9, trigon_form},
        {"tan", &trigon, 2, 9, trigon_form},
        {"asin", &trigon, 3, 9, trigon_form},
        {"acos", &trigon, 4, 9, trigon_form},
        {"atan", &trigon, 5, 9, trigon_form},
        {"ld", &trigon, 6, 9, trigon_form},
        {"lg", &trigon, 7, 9, trigon_form},
        {"ln", &trigon, 8, 9, trigon_form},
        {"exp", &trigon, 9, 9, trigon_form},
        {"sqrt", &trigon, 10, 9, trigon_form},
        // --- family hoch (one handler, the subcode tells the words apart)
        {"hoch", &hoch, 0, 9, hoch_form},
        {"tief", &hoch, 1, 9, hoch_form},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
