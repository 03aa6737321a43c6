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

Bruch Bruch::aus_128(__int128 z, __int128 n) {
    if (z == 0) return Bruch(0, 1);
    if (n < 0) {
        z = -z;
        n = -n;
    }
    bool negativ = z < 0;
    u128 bz = betrag(z);
    u128 bn = u128(n);
    u128 g = ggt_128(bz, bn);
    if (g > 1) {
        bz /= g;
        bn /= g;
    }
    uint64_t zz = static_cast<uint64_t>(bz);
    if (negativ) zz = 0 - zz;
    // Narrowing wraps like the 64-bit arithmetic it replaces.
    return Bruch(static_cast<int64_t>(zz), static_cast<int64_t>(static_cast<uint64_t>(bn)));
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
