// Fraction arithmetic ("src/osra"): the type's own operations reduce with
// kuerzen; products and sums are exact in 128 bits before they are narrowed.
#include "osra/bruch.h"

namespace {

using u128 = unsigned __int128;

u128 betrag(__int128 v) {
    return v < 0 ? u128(0) - u128(v) : u128(v);
}

u128 ggt_128(u128 a, u128 b) {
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
    if (z == 0) return g;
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

Bruch Bruch::aus_128(__int128 z, __int128 n) {
    const Gekuerzt g = kuerzen_128(z, n);
    uint64_t zz = static_cast<uint64_t>(g.z);
    if (g.negativ) zz = 0 - zz;
    // Narrowing wraps like the 64-bit arithmetic it replaces.
    return Bruch(static_cast<int64_t>(zz), static_cast<int64_t>(static_cast<uint64_t>(g.n)));
}

bool Bruch::passt_128(__int128 z, __int128 n, Bruch& out) {
    const Gekuerzt g = kuerzen_128(z, n);
    const u128 grenze = u128(INT64_MAX);
    if (g.n > grenze || g.z > grenze + (g.negativ ? 1 : 0)) return false;
    const uint64_t zz = static_cast<uint64_t>(g.z);
    out = Bruch(static_cast<int64_t>(g.negativ ? 0 - zz : zz), static_cast<int64_t>(g.n));
    return true;
}

void Bruch::kuerzen() {
    *this = aus_128(zaehler, nenner);
}

namespace {
using i128 = __int128;
}

Bruch operator+(Bruch a, Bruch b) {
    return Bruch::aus_128(i128(a.zaehler) * b.nenner + i128(a.nenner) * b.zaehler,
                          i128(a.nenner) * b.nenner);
}
Bruch operator+(int64_t x, Bruch b) {
    return Bruch::aus_128(i128(x) * b.nenner + b.zaehler, b.nenner);
}
Bruch operator+(Bruch a, int64_t x) {
    return Bruch::aus_128(i128(a.zaehler) + i128(a.nenner) * x, a.nenner);
}
Bruch operator-(Bruch a, Bruch b) {
    return Bruch::aus_128(i128(a.zaehler) * b.nenner - i128(a.nenner) * b.zaehler,
                          i128(a.nenner) * b.nenner);
}
Bruch operator-(int64_t x, Bruch b) {
    return Bruch::aus_128(i128(x) * b.nenner - b.zaehler, b.nenner);
}
Bruch operator-(Bruch a, int64_t x) {
    return Bruch::aus_128(i128(a.zaehler) - i128(a.nenner) * x, a.nenner);
}
Bruch operator*(Bruch a, Bruch b) {
    return Bruch::aus_128(i128(a.zaehler) * b.zaehler, i128(a.nenner) * b.nenner);
}
Bruch operator*(int64_t x, Bruch b) {
    return Bruch::aus_128(i128(x) * b.zaehler, b.nenner);
}
Bruch operator*(Bruch a, int64_t x) {
    return Bruch::aus_128(i128(a.zaehler) * x, a.nenner);
}
Bruch operator/(int64_t x, Bruch b) {
    return Bruch::aus_128(i128(x) * b.nenner, b.zaehler);
}
Bruch operator/(Bruch a, int64_t x) {
    return Bruch::aus_128(a.zaehler, i128(a.nenner) * x);
}
