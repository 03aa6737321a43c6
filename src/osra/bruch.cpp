// Fraction arithmetic ("src/osra"): the type's own operations are exact in
// 128 bits and narrowed by passt_128, which refuses what 64 bits cannot hold.
#include "osra/bruch.h"

#include <ostream>

namespace {

using u128 = unsigned __int128;

u128 betrag(__int128 v) {
    // The negation is done in unsigned arithmetic, so even the most negative 128-bit value gets
    // its magnitude.
    return v < 0 ? u128(0) - u128(v) : u128(v);
}

u128 ggt_128(u128 a, u128 b) {
    // Euclid by remainders; a zero operand returns the other, so ggt_128(0, 0) is 0.
    while (a != 0 && b != 0) {
        if (a > b)
            a %= b;
        else
            b %= a;
    }
    return a + b;
}

} // namespace

int64_t Bruch::ggt(int64_t a, int64_t b) {
    // Magnitudes in 128 bits keep -2^63 from overflowing when negated.
    return static_cast<int64_t>(ggt_128(betrag(a), betrag(b)));
}

namespace {

// z/n reduced, the sign on the numerator, as magnitudes.
struct Gekuerzt {
    bool negativ = false;
    u128 z = 0, n = 1;
};

Gekuerzt kuerzen_128(__int128 z, __int128 n) {
    Gekuerzt g;
    // Zero reduces to 0/1 whatever n is, 0/0 included.
    if (z == 0) return g;
    // Example: -6/-4 has equal signs, so negativ is false; magnitudes 6 and 4 reduce by 2 to 3/2.
    g.negativ = (z < 0) != (n < 0);
    g.z = betrag(z);
    g.n = betrag(n);
    const u128 t = ggt_128(g.z, g.n);
    if (t > 1) {
        g.z /= t;
        g.n /= t;
    }
    return g;
}

} // namespace

bool Bruch::passt_128(__int128 z, __int128 n, Bruch& out) {
    if (n == 0 && z != 0) return false;
    const Gekuerzt g = kuerzen_128(z, n);
    const u128 grenze = u128(INT64_MAX);
    // A negative numerator may reach 2^63, so -2^63/1 fits, while a denominator of 2^63 does not:
    // 1/-2^63 is refused.
    if (g.n > grenze || g.z > grenze + (g.negativ ? 1 : 0)) return false;
    const uint64_t zz = static_cast<uint64_t>(g.z);
    // Negated as unsigned, so a magnitude of 2^63 becomes -2^63 without signed overflow.
    out = Bruch(static_cast<int64_t>(g.negativ ? 0 - zz : zz), static_cast<int64_t>(g.n));
    return true;
}

namespace {

using i128 = __int128;

std::optional<Bruch> genau(i128 z, i128 n) {
    Bruch b;
    if (!Bruch::passt_128(z, n, b)) return std::nullopt;
    return b;
}

} // namespace

std::optional<Bruch> operator+(Bruch a, Bruch b) {
    // Each product of two 64-bit values has magnitude at most 2^126, so it is exact in 128 bits
    // and only the reduced result must fit.
    return genau(i128(a.zaehler) * b.nenner + i128(a.nenner) * b.zaehler,
                 i128(a.nenner) * b.nenner);
}
std::optional<Bruch> operator+(int64_t x, Bruch b) {
    return genau(i128(x) * b.nenner + b.zaehler, b.nenner);
}
std::optional<Bruch> operator+(Bruch a, int64_t x) {
    return genau(i128(a.zaehler) + i128(a.nenner) * x, a.nenner);
}
std::optional<Bruch> operator-(Bruch a, Bruch b) {
    return genau(i128(a.zaehler) * b.nenner - i128(a.nenner) * b.zaehler,
                 i128(a.nenner) * b.nenner);
}
std::optional<Bruch> operator-(int64_t x, Bruch b) {
    return genau(i128(x) * b.nenner - b.zaehler, b.nenner);
}
std::optional<Bruch> operator-(Bruch a, int64_t x) {
    return genau(i128(a.zaehler) - i128(a.nenner) * x, a.nenner);
}
std::optional<Bruch> operator*(Bruch a, Bruch b) {
    return genau(i128(a.zaehler) * b.zaehler, i128(a.nenner) * b.nenner);
}
std::optional<Bruch> operator*(int64_t x, Bruch b) {
    return genau(i128(x) * b.zaehler, b.nenner);
}
std::optional<Bruch> operator*(Bruch a, int64_t x) {
    return genau(i128(a.zaehler) * x, a.nenner);
}
std::optional<Bruch> operator/(int64_t x, Bruch b) {
    // A zero b is refused, unless x is zero too, which gives 0/1.
    return genau(i128(x) * b.nenner, b.zaehler);
}
std::optional<Bruch> operator/(Bruch a, int64_t x) {
    return genau(a.zaehler, i128(a.nenner) * x);
}

namespace {

void schreibe(std::ostream& prot, Summand s) {
    // No stream takes 128 bits; a summand's numerator is within 2^63 in size.
    if (s.z < 0) prot << '-';
    prot << static_cast<uint64_t>(betrag(s.z));
    // ganz leaves the denominator out.
    if (!s.ganz) prot << '/' << s.n;
}

} // namespace

void bruch_ueberlauf(std::ostream& prot, Summand l, Summand r) {
    // Same number and label as ueberlauf_plus, so a difference is logged as a sum with its right
    // operand negated.
    prot << "src/osra" << 3234 << " UEBERLAUF BEI PLUS ";
    schreibe(prot, l);
    prot << " + ";
    schreibe(prot, r);
    prot << "\n";
}
