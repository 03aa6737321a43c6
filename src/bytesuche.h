// Whole-buffer byte searches for the selection tools: counting one byte
// value, and finding a literal by its two rarest bytes, sixteen positions a
// step, alone or while counting the "\n\n" that close title records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Tests turn the 32-byte steps off, so the 16-byte ones run on any
// processor; on by default.
void breite_schritte(bool an);

// How often the byte c occurs in [b, e).
int64_t zaehle_byte(const char* b, const char* e, char c);

// Byte counts of a sample of the input: which bytes are rare in it.
struct Bytehaeufigkeit {
    uint64_t n[256] = {};
    void zaehle(const char* b, const char* e);
};

// Where a walk over title records stopped (see Literalsuche::finde_satz).
struct Satzhalt {
    enum Art { ENDE, TREFFER, ANDERS };
    Art art = ENDE;
    const char* pos = nullptr; // ENDE: the end of the range
    int64_t paare = 0;         // the "\n\n" starting in [b, pos) that end inside it
};

// One literal, searched by the two of its bytes that are rarest in the
// input (one byte: memchr); a candidate is checked with memcmp.
class Literalsuche {
public:
    Literalsuche() = default;
    Literalsuche(const std::string& text, const Bytehaeufigkeit& h);
    // The first occurrence in [h, h + n), or nullptr; text must not be empty.
    const char* finde(const char* h, size_t n) const;
    // One pass over [b, e) that stops at the first occurrence (TREFFER), at
    // the first "\r" or "\n\n\n" (ANDERS: the records need a closer look
    // there) or at e (ENDE), counting the "\n\n" it passes: the records
    // between two hits are only counted. The text must hold no "\n".
    Satzhalt finde_satz(const char* b, const char* e) const;
    // Expected candidates per byte of input (lower is better).
    double seltenheit() const { return rang; }
    const std::string& text() const { return lit; }

private:
    std::string lit;
    size_t o1 = 0, o2 = 0, o3 = 0; // the rarest bytes first; o3: the walk's third test
    double rang = 1;
};
