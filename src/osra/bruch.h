// Exact fractions of the interpreter: two signed 64-bit integers kept reduced.
// Every operation forms its result from 128-bit intermediates and reduces it
// before narrowing, so in-range results are exact and 0/0 cannot arise.
#pragma once

#include <cstdint>

struct Bruch {
    int64_t zaehler = 0;
    int64_t nenner = 1;

    Bruch() = default;
    Bruch(int64_t z, int64_t n) : zaehler(z), nenner(n) {}

    // Sign on the numerator, no common divisor, zero as 0/1.
    void kuerzen();
    // Greatest common divisor of two non-negative integers (remainder form).
    static int64_t ggt(int64_t a, int64_t b);
    // Reduces the exact fraction z/n and narrows it to 64 bits (wrapping).
    static Bruch aus_128(__int128 z, __int128 n);
    // Reduces z/n (n not 0) into out; false when the reduced fraction does
    // not fit, a denominator of 2^63 included (out is then untouched).
    static bool passt_128(__int128 z, __int128 n, Bruch& out);
};

Bruch operator+(Bruch a, Bruch b);
Bruch operator+(int64_t x, Bruch b);
Bruch operator+(Bruch a, int64_t x);
Bruch operator-(Bruch a, Bruch b);
Bruch operator-(int64_t x, Bruch b);
Bruch operator-(Bruch a, int64_t x);
Bruch operator*(Bruch a, Bruch b);
Bruch operator*(int64_t x, Bruch b);
Bruch operator*(Bruch a, int64_t x);
Bruch operator/(int64_t x, Bruch b);
Bruch operator/(Bruch a, int64_t x);
