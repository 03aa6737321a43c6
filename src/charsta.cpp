// CHARSTA: one pass over the input file in blocks; each block is counted
// into a byte histogram and searched for line feeds in the same sweep.
#include "charsta.h"

#include "blockausgabe.h"
#include "modulschema.h"
#include "quelle.h"
#include "meldung.h"
#include "speicherwache.h"
#include "utfsta.h"

#include <cinttypes>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Small enough to stay in the cache between the read and the count.
constexpr size_t BLOCK = 1 << 18;

struct Zeilen {
    int64_t anzahl = 0;
    int64_t laengste = 0, laengste_nr = 0;
    int64_t letztes_lf = -1; // file offset of the line feed before the open line

    void zeilenende(int64_t pos) {
        ++anzahl;
        int64_t l = pos - letztes_lf; // the line feed belongs to the line
        if (l > laengste) {
            laengste = l;
            laengste_nr = anzahl;
        }
        letztes_lf = pos;
    }
};

// Eight bytes per load spread over four tables, so increments of equal
// neighbouring bytes do not wait on each other.
inline void wort_zaehlen(uint32_t (*t)[256], uint64_t w) {
    ++t[0][w & 0xFF];
    ++t[1][(w >> 8) & 0xFF];
    ++t[2][(w >> 16) & 0xFF];
    ++t[3][(w >> 24) & 0xFF];
    ++t[0][(w >> 32) & 0xFF];
    ++t[1][(w >> 40) & 0xFF];
    ++t[2][(w >> 48) & 0xFF];
    ++t[3][w >> 56];
}

// Counts the bytes of one block (basis: file offset of its first byte) and
// finds its line feeds, 64 bytes at a time. The 32-bit partial counters
// cannot overflow within one block.
void block_zaehlen(const unsigned char* p, size_t n, int64_t basis, uint64_t* zaehler, Zeilen& z) {
    uint32_t t[4][256];
    std::memset(t, 0, sizeof t);
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    auto maske16 = [&](size_t at) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        return uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))};
    };
    for (; i + 64 <= n; i += 64) {
        uint64_t m =
            maske16(i) | maske16(i + 16) << 16 | maske16(i + 32) << 32 | maske16(i + 48) << 48;
        for (size_t k = 0; k < 64; k += 8) {
            uint64_t w;
            std::memcpy(&w, p + i + k, 8);
            wort_zaehlen(t, w);
        }
        for (; m; m &= m - 1) z.zeilenende(basis + static_cast<int64_t>(i) + __builtin_ctzll(m));
    }
#endif
    for (; i < n; ++i) {
        ++t[0][p[i]];
        if (p[i] == '\n') z.zeilenende(basis + static_cast<int64_t>(i));
    }
    for (int b = 0; b < 256; ++b) zaehler[b] += uint64_t{t[0][b]} + t[1][b] + t[2][b] + t[3][b];
}

} // namespace

int charsta(Parameter& p) try {
    const Modulschema schema(p);
    if (!p.ein || !p.aus)
        return meldung(p.protokoll, "src\\charsta", 42, " keine Ein- Ausgabedateien\n");
    if (p.typ == 12 || std::strcmp(p.steuerstring, "typ=utfsta") == 0) return utfsta(p);

    uint64_t zaehler[256] = {};
    int64_t bytes = 0;
    Zeilen zeilen;
    Quelle ein(p.ein, BLOCK);
    while (ein.mehr()) {
        const size_t n = static_cast<size_t>(ein.datenende() - ein.daten());
        block_zaehlen(reinterpret_cast<const unsigned char*>(ein.daten()), n, bytes, zaehler,
                      zeilen);
        bytes += static_cast<int64_t>(n);
    }
    if (ein.fehler()) return meldung(p.protokoll, "src\\charsta", 44, " Lesefehler Eingabe\n");

    {
        BlockAusgabe aus(p.aus, nullptr);
        char zeile[80];
        for (int b = 0; b < 256; ++b) {
            if (!zaehler[b]) continue;
            int len =
                std::snprintf(zeile, sizeof zeile, "x%02X=%03d='%c' kommt %10" PRIu64 " mal vor\n",
                              b, b, b > 31 ? b : '.', zaehler[b]);
            aus.anhaengen(zeile, static_cast<size_t>(len));
        }
        if (!aus.abschluss())
            return meldung(p.protokoll, "src\\charsta", 45, " Schreibfehler Ausgabe\n");
    }

    std::ostream& prot = *p.protokoll;
    char zeile[160];
    std::snprintf(zeile, sizeof zeile,
                  "%10" PRId64 " Bytes  eingelesen\n%10" PRId64 " Zeilen eingelesen\n", bytes,
                  zeilen.anzahl);
    prot << zeile << "Die " << zeilen.laengste_nr << ". Zeile ist mit " << zeilen.laengste
         << " Bytes die laengste\n";
    return 0;
} catch (...) {
    return speicher_meldung(p.protokoll, "src\\charsta", 46, " malloc fehler\n");
}
