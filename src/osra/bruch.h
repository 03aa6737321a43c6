// Exact fractions of the interpreter: two signed 64-bit integers kept reduced.
// Every operation forms its result from 128-bit intermediates, reduces it and
// narrows it through passt_128 alone: a result is exact with a positive
// denominator, or there is none.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>

struct Bruch {
    int64_t zaehler = 0;
    int64_t nenner = 1;

    Bruch() = default;
    Bruch(int64_t z, int64_t n) : zaehler(z), nenner(n) {}

    // Greatest common divisor of two non-negative integers (remainder form).
    static int64_t ggt(int64_t a, int64_t b);
    // The one narrowing of a fraction: reduces z/n into out (0/n as 0/1);
    // false when z/0 or the reduced fraction does not fit, a denominator of
    // 2^63 included (out is then untouched).
    static bool passt_128(__int128 z, __int128 n, Bruch& out);
};

// The type's own arithmetic; empty where the exact result does not fit.
std::optional<Bruch> operator+(Bruch a, Bruch b);
std::optional<Bruch> operator+(int64_t x, Bruch b);
std::optional<Bruch> operator+(Bruch a, int64_t x);
std::optional<Bruch> operator-(Bruch a, Bruch b);
std::optional<Bruch> operator-(int64_t x, Bruch b);
std::optional<Bruch> operator-(Bruch a, int64_t x);
std::optional<Bruch> operator*(Bruch a, Bruch b);
std::optional<Bruch> operator*(int64_t x, Bruch b);
std::optional<Bruch> operator*(Bruch a, int64_t x);
std::optional<Bruch> operator/(int64_t x, Bruch b);
std::optional<Bruch> operator/(Bruch a, int64_t x);

// Message 3234 for a fraction sum l + r whose exact value does not fit: each
// summand as z/n, or as z alone where ganz says it is an integer. For a
// difference r is already negated, so its numerator may be 2^63.
struct Summand {
    __int128 z;
    int64_t n;
    bool ganz;
};
void bruch_ueberlauf(std::ostream& prot, Summand l, Summand r);
