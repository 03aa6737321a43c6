// Whole-buffer byte searches for the selection tools: counting one byte
// value, counting the "\n\n" that close title records, and finding a literal
// by its two rarest bytes, sixteen positions a step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How often the byte c occurs in [b, e).
int64_t zaehle_byte(const char* b, const char* e, char c);

// The positions i in [b, e - 1) where b[i] and b[i + 1] are both "\n";
// drei := whether three "\n" stand in a row somewhere in [b, e).
int64_t zaehle_paare(const char* b, const char* e, bool& drei);

// Byte counts of a sample of the input: which bytes are rare in it.
struct Bytehaeufigkeit {
    uint64_t n[256] = {};
    void zaehle(const char* b, const char* e);
};

// One literal, searched by the two of its bytes that are rarest in the
// input (one byte: memchr); a candidate is checked with memcmp.
class Literalsuche {
public:
    Literalsuche() = default;
    Literalsuche(const std::string& text, const Bytehaeufigkeit& h);
    // The first occurrence in [h, h + n), or nullptr; text must not be empty.
    const char* finde(const char* h, size_t n) const;
    // Expected candidates per byte of input (lower is better).
    double seltenheit() const { return rang; }
    const std::string& text() const { return lit; }

private:
    std::string lit;
    size_t o1 = 0, o2 = 0;
    double rang = 1;
};
