// Rewriting bytes one for one at memory speed: every byte value stays,
// becomes one other byte or is dropped, and the bytes that met a rule are
// counted. CHARCON's rule sets of single bytes and the code-page byte tables
// run through it; SSE2 (every x86-64) or AVX2 (where the processor has it)
// take 16 or 32 bytes a step.
#pragma once

#include <cstddef>
#include <cstdint>

// What becomes of each byte value.
struct Byteabbildung {
    enum Art : uint8_t { BLEIBT = 0, ERSETZT = 1, GELOESCHT = 2 };
    uint8_t neu[256]; // the output byte of ERSETZT (and of BLEIBT: the byte itself)
    uint8_t art[256];
    Byteabbildung();
};

// SCHLEIFE: no vector steps at all (the callers' own byte loops then run).
enum class Bytekern { SCHLEIFE, SSE2, AVX2 };

// The kernel is chosen once from the processor. Tests run every kernel on
// the same bytes; false when this processor lacks k (nothing changes then).
bool bytekern_setzen(Bytekern k);
// Back to the processor's choice.
void bytekern_zuruecksetzen();

class Bytetausch {
public:
    explicit Bytetausch(const Byteabbildung& a);
    // [ein, ein + n) rewritten into aus, which has room for n bytes; the
    // bytes written. angewandt grows by the bytes whose value has a rule.
    size_t anwenden(const unsigned char* ein, size_t n, char* aus, int64_t& angewandt) const;
    // The chosen kernel takes this table a vector at a time (else only the
    // byte loop runs, and a caller's own may serve better).
    bool vektoriell() const;

    // Up to this many byte values with a rule are compared one by one; more
    // go through nibble tables (AVX2) or the byte loop (SSE2).
    static constexpr int VERGLEICHE = 16;

    // The vector forms' data, filled once here and read by the kernels.
    struct Vergleich {
        int anzahl = 0;
        uint8_t wert[VERGLEICHE];
        uint8_t delta[VERGLEICHE]; // neu ^ wert
        uint8_t weg[VERGLEICHE];   // 0xFF: the byte is dropped
    };
    struct Tabelle {
        int zeilen = 0;
        uint8_t hoch[16];      // the high nibble of each row
        uint8_t delta[16][16]; // by low nibble: neu ^ byte
        uint8_t marke[16][16]; // 0x80 a rule applies, 0x40 it drops the byte
    };

private:
    size_t schleife(const unsigned char* ein, size_t n, char* aus, int64_t& angewandt) const;

    Byteabbildung abb;
    int regeln = 0;       // byte values with a rule
    bool loescht = false; // some rule drops its byte
    bool tabelle_besser = false;
    Vergleich vergleich;
    Tabelle tabelle;
};
