// Bytes rewritten one for one, a vector at a time. A few byte values with a
// rule are compared one by one and blended in; many go through two nibble
// tables (the high nibble picks a row, the low one a byte of it). Dropped
// bytes are squeezed out of the vector. The byte loop below is the reference
// and takes what is left behind the last full vector.
#include "bytetausch.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#define VUMO_X86 1
#include <immintrin.h>
#define MIT_AVX2 __attribute__((target("avx2,popcnt")))
#endif

Byteabbildung::Byteabbildung() {
    for (int b = 0; b < 256; ++b) {
        neu[b] = static_cast<uint8_t>(b);
        art[b] = BLEIBT;
    }
}

namespace {

#if defined(VUMO_X86)
Bytekern vom_prozessor() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") ? Bytekern::AVX2
                                                                              : Bytekern::SSE2;
}
#else
Bytekern vom_prozessor() {
    return Bytekern::SCHLEIFE;
}
#endif

Bytekern& gewaehlt() {
    static Bytekern k = vom_prozessor();
    return k;
}

using Vergleich = Bytetausch::Vergleich;
using Tabelle = Bytetausch::Tabelle;

#if defined(VUMO_X86)
// For each mask of dropped bytes among eight, the positions of the kept
// ones in order; 0x80 makes the shuffle write a zero behind them.
struct Verdichtung {
    uint8_t index[256][8];
    constexpr Verdichtung() : index() {
        for (int m = 0; m < 256; ++m) {
            int k = 0;
            for (int i = 0; i < 8; ++i)
                if (!(m >> i & 1)) index[m][k++] = static_cast<uint8_t>(i);
            while (k < 8) index[m][k++] = 0x80;
        }
    }
};
constexpr Verdichtung verdichtung{};

__m128i lade16(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The kept bytes of y (bit i of weg: byte i goes) to o: SSE2 has no byte
// shuffle, so eight bytes without a dropped one go whole and the others
// one by one. o may be written up to 16 bytes on.
char* verdichten16(__m128i y, unsigned weg, char* o) {
    alignas(16) unsigned char t[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(t), y);
    for (int h = 0; h < 16; h += 8) {
        const unsigned m = weg >> h & 0xFF;
        if (m == 0) {
            std::memcpy(o, t + h, 8);
            o += 8;
            continue;
        }
        for (int i = 0; i < 8; ++i) {
            *o = static_cast<char>(t[h + i]);
            o += !(m >> i & 1);
        }
    }
    return o;
}

int64_t summe_bytes(__m128i acc) {
    __m128i s = _mm_sad_epu8(acc, _mm_setzero_si128());
    return _mm_cvtsi128_si64(s) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(s, s));
}

// bloecke steps of 16 bytes compared with each byte value of v. SSE2 lacks
// a population count: the hits are summed as bytes, 255 steps at a time.
template <int N, bool LOESCHT>
size_t sse2_vergleich(const unsigned char* ein, size_t bloecke, char* aus, int64_t& angewandt,
                      const Vergleich& v) {
    const int anzahl = N > 0 ? N : v.anzahl;
    __m128i wert[Bytetausch::VERGLEICHE], delta[Bytetausch::VERGLEICHE],
        weg[Bytetausch::VERGLEICHE];
    for (int r = 0; r < anzahl; ++r) {
        wert[r] = _mm_set1_epi8(static_cast<char>(v.wert[r]));
        delta[r] = _mm_set1_epi8(static_cast<char>(v.delta[r]));
        weg[r] = _mm_set1_epi8(static_cast<char>(v.weg[r]));
    }
    char* o = aus;
    for (size_t i = 0; i < bloecke;) {
        __m128i acc = _mm_setzero_si128();
        for (const size_t bis = std::min(bloecke, i + 255); i < bis; ++i) {
            const __m128i x = lade16(ein + 16 * i);
            __m128i d = _mm_setzero_si128(), h = d, l = d;
            for (int r = 0; r < anzahl; ++r) {
                const __m128i m = _mm_cmpeq_epi8(x, wert[r]);
                d = _mm_or_si128(d, _mm_and_si128(m, delta[r]));
                h = _mm_or_si128(h, m);
                if (LOESCHT) l = _mm_or_si128(l, _mm_and_si128(m, weg[r]));
            }
            const __m128i y = _mm_xor_si128(x, d);
            acc = _mm_sub_epi8(acc, h);
            if (LOESCHT) {
                if (unsigned ml = static_cast<unsigned>(_mm_movemask_epi8(l))) {
                    o = verdichten16(y, ml, o);
                    continue;
                }
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), y);
            o += 16;
        }
        angewandt += summe_bytes(acc);
    }
    return static_cast<size_t>(o - aus);
}

template <bool LOESCHT>
size_t sse2_kern(const unsigned char* ein, size_t bloecke, char* aus, int64_t& angewandt,
                 const Vergleich& v) {
    switch (v.anzahl) {
    case 1:
        return sse2_vergleich<1, LOESCHT>(ein, bloecke, aus, angewandt, v);
    case 2:
        return sse2_vergleich<2, LOESCHT>(ein, bloecke, aus, angewandt, v);
    default:
        return sse2_vergleich<0, LOESCHT>(ein, bloecke, aus, angewandt, v);
    }
}

MIT_AVX2 __m256i lade32(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The kept bytes of y to o, eight input bytes a shuffle; o may be written
// up to 32 bytes on.
MIT_AVX2 char* verdichten32(__m256i y, uint32_t weg, char* o) {
    const __m128i teil[2] = {_mm256_castsi256_si128(y), _mm256_extracti128_si256(y, 1)};
    for (int j = 0; j < 4; ++j) {
        const unsigned m = weg >> (8 * j) & 0xFF;
        __m128i index = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(verdichtung.index[m]));
        if (j & 1) index = _mm_add_epi8(index, _mm_set1_epi8(8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(teil[j >> 1], index));
        o += 8 - __builtin_popcount(m);
    }
    return o;
}

// y (the rewritten x) to o; weg marks the bytes to drop.
template <bool LOESCHT> MIT_AVX2 inline char* ablegen32(__m256i y, __m256i weg, char* o) {
    if (LOESCHT) {
        if (uint32_t ml = static_cast<uint32_t>(_mm256_movemask_epi8(weg)))
            return verdichten32(y, ml, o);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), y);
    return o + 32;
}

template <int N, bool LOESCHT>
MIT_AVX2 size_t avx2_vergleich(const unsigned char* ein, size_t bloecke, char* aus,
                               int64_t& angewandt, const Vergleich& v) {
    const int anzahl = N > 0 ? N : v.anzahl;
    __m256i wert[Bytetausch::VERGLEICHE], delta[Bytetausch::VERGLEICHE],
        weg[Bytetausch::VERGLEICHE];
    for (int r = 0; r < anzahl; ++r) {
        wert[r] = _mm256_set1_epi8(static_cast<char>(v.wert[r]));
        delta[r] = _mm256_set1_epi8(static_cast<char>(v.delta[r]));
        weg[r] = _mm256_set1_epi8(static_cast<char>(v.weg[r]));
    }
    char* o = aus;
    int64_t n = 0;
    for (size_t i = 0; i < bloecke; ++i) {
        const __m256i x = lade32(ein + 32 * i);
        __m256i d = _mm256_setzero_si256(), h = d, l = d;
        for (int r = 0; r < anzahl; ++r) {
            const __m256i m = _mm256_cmpeq_epi8(x, wert[r]);
            d = _mm256_or_si256(d, _mm256_and_si256(m, delta[r]));
            h = _mm256_or_si256(h, m);
            if (LOESCHT) l = _mm256_or_si256(l, _mm256_and_si256(m, weg[r]));
        }
        n += __builtin_popcount(static_cast<uint32_t>(_mm256_movemask_epi8(h)));
        o = ablegen32<LOESCHT>(_mm256_xor_si256(x, d), l, o);
    }
    angewandt += n;
    return static_cast<size_t>(o - aus);
}

// The rows of the table in registers as far as they go: a row's sixteen
// bytes stand in both halves, since the shuffle looks up within each half.
template <bool LOESCHT>
MIT_AVX2 size_t avx2_tabelle(const unsigned char* ein, size_t bloecke, char* aus,
                             int64_t& angewandt, const Tabelle& t) {
    __m256i hoch[16], delta[16], marke[16];
    for (int r = 0; r < t.zeilen; ++r) {
        hoch[r] = _mm256_set1_epi8(static_cast<char>(t.hoch[r]));
        delta[r] = _mm256_broadcastsi128_si256(lade16(t.delta[r]));
        marke[r] = _mm256_broadcastsi128_si256(lade16(t.marke[r]));
    }
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    char* o = aus;
    int64_t n = 0;
    for (size_t i = 0; i < bloecke; ++i) {
        const __m256i x = lade32(ein + 32 * i);
        const __m256i lo = _mm256_and_si256(x, nibble);
        const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
        __m256i d = _mm256_setzero_si256(), f = d;
        for (int r = 0; r < t.zeilen; ++r) {
            const __m256i m = _mm256_cmpeq_epi8(hi, hoch[r]);
            d = _mm256_or_si256(d, _mm256_and_si256(m, _mm256_shuffle_epi8(delta[r], lo)));
            f = _mm256_or_si256(f, _mm256_and_si256(m, _mm256_shuffle_epi8(marke[r], lo)));
        }
        n += __builtin_popcount(static_cast<uint32_t>(_mm256_movemask_epi8(f)));
        // Bit 6 of each byte moved to its bit 7: the shift crosses into the
        // next byte only from bit 7, which the mask does not read.
        o = ablegen32<LOESCHT>(_mm256_xor_si256(x, d), _mm256_slli_epi16(f, 1), o);
    }
    angewandt += n;
    return static_cast<size_t>(o - aus);
}

template <bool LOESCHT>
MIT_AVX2 size_t avx2_kern(const unsigned char* ein, size_t bloecke, char* aus, int64_t& angewandt,
                          const Vergleich& v) {
    switch (v.anzahl) {
    case 1:
        return avx2_vergleich<1, LOESCHT>(ein, bloecke, aus, angewandt, v);
    case 2:
        return avx2_vergleich<2, LOESCHT>(ein, bloecke, aus, angewandt, v);
    default:
        return avx2_vergleich<0, LOESCHT>(ein, bloecke, aus, angewandt, v);
    }
}
#endif

} // namespace

bool bytekern_setzen(Bytekern k) {
    const Bytekern kann = vom_prozessor();
    if (k == Bytekern::AVX2 && kann != Bytekern::AVX2) return false;
    if (k == Bytekern::SSE2 && kann == Bytekern::SCHLEIFE) return false;
    gewaehlt() = k;
    return true;
}

void bytekern_zuruecksetzen() {
    gewaehlt() = vom_prozessor();
}

Bytetausch::Bytetausch(const Byteabbildung& a) : abb(a) {
    bool zeile_da[16] = {};
    for (int b = 0; b < 256; ++b) {
        if (abb.art[b] == Byteabbildung::BLEIBT) {
            abb.neu[b] = static_cast<uint8_t>(b);
            continue;
        }
        const bool weg = abb.art[b] == Byteabbildung::GELOESCHT;
        const uint8_t delta = weg ? 0 : static_cast<uint8_t>(abb.neu[b] ^ b);
        loescht |= weg;
        if (regeln < VERGLEICHE) {
            vergleich.wert[regeln] = static_cast<uint8_t>(b);
            vergleich.delta[regeln] = delta;
            vergleich.weg[regeln] = weg ? 0xFF : 0;
        }
        ++regeln;
        if (!zeile_da[b >> 4]) {
            zeile_da[b >> 4] = true;
            tabelle.hoch[tabelle.zeilen] = static_cast<uint8_t>(b >> 4);
            std::memset(tabelle.delta[tabelle.zeilen], 0, 16);
            std::memset(tabelle.marke[tabelle.zeilen], 0, 16);
            ++tabelle.zeilen;
        }
        const int z = static_cast<int>(
            std::find(tabelle.hoch, tabelle.hoch + tabelle.zeilen, static_cast<uint8_t>(b >> 4)) -
            tabelle.hoch);
        tabelle.delta[z][b & 15] = delta;
        tabelle.marke[z][b & 15] = weg ? 0xC0 : 0x80;
    }
    vergleich.anzahl = std::min(regeln, VERGLEICHE);
    // About four operations per compared value against seven per row and
    // three for the nibbles.
    tabelle_besser = regeln > VERGLEICHE || 4 * regeln > 3 + 7 * tabelle.zeilen;
}

size_t Bytetausch::schleife(const unsigned char* ein, size_t n, char* aus,
                            int64_t& angewandt) const {
    char* o = aus;
    int64_t treffer = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = ein[i];
        const uint8_t art = abb.art[b];
        *o = static_cast<char>(abb.neu[b]);
        o += art != Byteabbildung::GELOESCHT;
        treffer += art != Byteabbildung::BLEIBT;
    }
    angewandt += treffer;
    return static_cast<size_t>(o - aus);
}

bool Bytetausch::vektoriell() const {
    const Bytekern k = gewaehlt();
    return regeln == 0 || k == Bytekern::AVX2 || (k == Bytekern::SSE2 && regeln <= VERGLEICHE);
}

size_t Bytetausch::anwenden(const unsigned char* ein, size_t n, char* aus,
                            int64_t& angewandt) const {
    if (regeln == 0) {
        std::memcpy(aus, ein, n);
        return n;
    }
    size_t geschrieben = 0, fertig = 0;
#if defined(VUMO_X86)
    const Bytekern k = gewaehlt();
    if (k == Bytekern::AVX2) {
        const size_t bloecke = n / 32;
        if (tabelle_besser) {
            geschrieben = loescht ? avx2_tabelle<true>(ein, bloecke, aus, angewandt, tabelle)
                                  : avx2_tabelle<false>(ein, bloecke, aus, angewandt, tabelle);
        } else {
            geschrieben = loescht ? avx2_kern<true>(ein, bloecke, aus, angewandt, vergleich)
                                  : avx2_kern<false>(ein, bloecke, aus, angewandt, vergleich);
        }
        fertig = bloecke * 32;
    } else if (k == Bytekern::SSE2 && regeln <= VERGLEICHE) {
        const size_t bloecke = n / 16;
        geschrieben = loescht ? sse2_kern<true>(ein, bloecke, aus, angewandt, vergleich)
                              : sse2_kern<false>(ein, bloecke, aus, angewandt, vergleich);
        fertig = bloecke * 16;
    }
#endif
    return geschrieben + schleife(ein + fertig, n - fertig, aus + geschrieben, angewandt);
}
