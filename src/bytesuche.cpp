// Whole-buffer byte searches of the selection tools. SSE2 is part of every
// x86-64; elsewhere the plain loops give the same results.
#include "bytesuche.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 where the processor has it, chosen at run time: the build targets
// every x86-64.
#if defined(__x86_64__) && defined(__GNUC__)
#define VUMO_AVX2 1
#include <immintrin.h>
#endif

namespace {

#if defined(__SSE2__)
__m128i lade16(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

int64_t summe_bytes(__m128i acc) {
    __m128i s = _mm_sad_epu8(acc, _mm_setzero_si128());
    return _mm_cvtsi128_si64(s) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(s, s));
}
#endif

#if defined(VUMO_AVX2)
#define AVX2 __attribute__((target("avx2")))
AVX2 inline __m256i lade32(const char* q) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
}

AVX2 inline int64_t summe32(__m256i acc) {
    __m256i s = _mm256_sad_epu8(acc, _mm256_setzero_si256());
    return _mm256_extract_epi64(s, 0) + _mm256_extract_epi64(s, 1) + _mm256_extract_epi64(s, 2) +
           _mm256_extract_epi64(s, 3);
}

// The count of c, 32 bytes a step; b stops where fewer remain.
AVX2 int64_t zaehle32(const char*& b, const char* e, char c) {
    int64_t n = 0;
    const __m256i k = _mm256_set1_epi8(c);
    while (e - b >= 32) {
        __m256i acc = _mm256_setzero_si256();
        for (int runden = 0; e - b >= 32 && runden < 255; b += 32, ++runden)
            acc = _mm256_sub_epi8(acc, _mm256_cmpeq_epi8(lade32(b), k));
        n += summe32(acc);
    }
    return n;
}

// Candidates of two bytes (c1 at offset o1, c2 at o2) at 32 positions a
// step while the loads stay below letzt + m; the first real occurrence, or
// nullptr with p where fewer positions remain.
AVX2 const char* finde32(const char*& p, const char* letzt, const char* text, size_t m, size_t o1,
                         size_t o2) {
    const __m256i v1 = _mm256_set1_epi8(text[o1]), v2 = _mm256_set1_epi8(text[o2]);
    for (; letzt - p >= 32; p += 32) {
        __m256i t = _mm256_and_si256(_mm256_cmpeq_epi8(lade32(p + o1), v1),
                                     _mm256_cmpeq_epi8(lade32(p + o2), v2));
        for (uint32_t maske = static_cast<uint32_t>(_mm256_movemask_epi8(t)); maske;
             maske &= maske - 1) {
            const char* q = p + __builtin_ctz(maske);
            if (std::memcmp(q, text, m) == 0) return q;
        }
    }
    return nullptr;
}
#endif

bool breit_erlaubt = true;

bool hat_avx2() {
#if defined(VUMO_AVX2)
    static const bool ja = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return ja && breit_erlaubt;
#else
    return false;
#endif
}

// What a walk over title records looks for: the text, and the three of its
// bytes tested first, at offsets q1, q2 and q3 (repeated in a short text).
struct Satzziel {
    const char* text;
    size_t m, q1, q2, q3;
    char c1, c2, c3;
};

Satzhalt halt(Satzhalt& h, Satzhalt::Art art, const char* wo) {
    h.art = art;
    h.pos = wo;
    return h;
}

// The stop within one step of the walk (bit i of a mask: the byte at p + i):
// the first "\r" or "\n\n\n" (ma) or a real occurrence among the
// candidates (mk) before it; -1 when the step holds false candidates only.
int stop_im_schritt(const char* p, uint32_t ma, uint32_t mk, const Satzziel& z, bool& treffer) {
    int ia = ma ? __builtin_ctz(ma) : -1;
    treffer = false;
    for (; mk; mk &= mk - 1) {
        int i = __builtin_ctz(mk);
        if (ia >= 0 && i >= ia) break;
        if (std::memcmp(p + i, z.text, z.m) == 0) {
            treffer = true;
            return i;
        }
    }
    return ia;
}

// One step of the walk at p has something besides plain text: mp marks the
// "\n\n" pairs, mr the "\r", mt the "\n" two bytes on, mk the candidates.
// true: it stopped there (h set); else its pairs are counted.
bool schritt_genau(const char* p, uint32_t mp, uint32_t mr, uint32_t mt, uint32_t mk,
                   const Satzziel& z, Satzhalt& h) {
    bool treffer;
    int i = stop_im_schritt(p, mr | (mp & mt), mk, z, treffer);
    // A step holds a pair or two: counted bit by bit.
    if (i >= 0) mp &= (uint32_t(1) << i) - 1;
    for (; mp; mp &= mp - 1) ++h.paare;
    if (i < 0) return false;
    halt(h, treffer ? Satzhalt::TREFFER : Satzhalt::ANDERS, p + i);
    return true;
}

#if defined(__SSE2__)
// Steps of 16 bytes while a whole step fits before e; true: stopped, h set.
// A step of plain text (no pair, no "\r", no candidate) is passed at once.
bool schritte16(const char*& p, const char* e, const Satzziel& z, Satzhalt& h) {
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    const __m128i v1 = _mm_set1_epi8(z.c1), v2 = _mm_set1_epi8(z.c2), v3 = _mm_set1_epi8(z.c3);
    // Every load of a step and every candidate's memcmp stays below e.
    const ptrdiff_t bedarf = static_cast<ptrdiff_t>(std::max<size_t>(z.m, 3) + 15);
    for (; e - p >= bedarf; p += 16) {
        __m128i x = lade16(p);
        __m128i paar = _mm_and_si128(_mm_cmpeq_epi8(x, lf), _mm_cmpeq_epi8(lade16(p + 1), lf));
        __m128i r = _mm_cmpeq_epi8(x, cr);
        __m128i kand = _mm_and_si128(_mm_cmpeq_epi8(lade16(p + z.q1), v1),
                                     _mm_cmpeq_epi8(lade16(p + z.q2), v2));
        kand = _mm_and_si128(kand, _mm_cmpeq_epi8(lade16(p + z.q3), v3));
        if (!_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(paar, r), kand))) continue;
        auto maske = [](__m128i v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); };
        if (schritt_genau(p, maske(paar), maske(r), maske(_mm_cmpeq_epi8(lade16(p + 2), lf)),
                          maske(kand), z, h))
            return true;
    }
    return false;
}
#endif

#if defined(VUMO_AVX2)
AVX2 inline uint32_t maske32(__m256i v) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(v));
}

// The same walk 32 bytes a step, on processors that have AVX2.
AVX2 bool schritte32(const char*& p, const char* e, const Satzziel& z, Satzhalt& h) {
    const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
    const __m256i v1 = _mm256_set1_epi8(z.c1), v2 = _mm256_set1_epi8(z.c2);
    const __m256i v3 = _mm256_set1_epi8(z.c3);
    const ptrdiff_t bedarf = static_cast<ptrdiff_t>(std::max<size_t>(z.m, 3) + 31);
    for (; e - p >= bedarf; p += 32) {
        __m256i x = lade32(p);
        __m256i paar =
            _mm256_and_si256(_mm256_cmpeq_epi8(x, lf), _mm256_cmpeq_epi8(lade32(p + 1), lf));
        __m256i r = _mm256_cmpeq_epi8(x, cr);
        __m256i kand = _mm256_and_si256(_mm256_cmpeq_epi8(lade32(p + z.q1), v1),
                                        _mm256_cmpeq_epi8(lade32(p + z.q2), v2));
        kand = _mm256_and_si256(kand, _mm256_cmpeq_epi8(lade32(p + z.q3), v3));
        __m256i alle = _mm256_or_si256(_mm256_or_si256(paar, r), kand);
        if (_mm256_testz_si256(alle, alle)) continue;
        if (schritt_genau(p, maske32(paar), maske32(r),
                          maske32(_mm256_cmpeq_epi8(lade32(p + 2), lf)), maske32(kand), z, h))
            return true;
    }
    return false;
}
#undef AVX2
#endif

} // namespace

void breite_schritte(bool an) {
    breit_erlaubt = an;
}

int64_t zaehle_byte(const char* b, const char* e, char c) {
    int64_t n = 0;
#if defined(VUMO_AVX2)
    if (hat_avx2()) n += zaehle32(b, e, c);
#endif
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi8(c);
    // A byte lane counts to 255 at most before it is summed.
    while (e - b >= 16) {
        __m128i acc = _mm_setzero_si128();
        int runden = 0;
        while (e - b >= 16 && runden < 255) {
            acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(lade16(b), k));
            b += 16;
            ++runden;
        }
        n += summe_bytes(acc);
    }
#endif
    for (; b < e; ++b) n += *b == c;
    return n;
}

void Bytehaeufigkeit::zaehle(const char* b, const char* e) {
    for (; b < e; ++b) ++n[static_cast<unsigned char>(*b)];
}

Literalsuche::Literalsuche(const std::string& text, const Bytehaeufigkeit& h) : lit(text) {
    uint64_t gesamt = 1;
    for (uint64_t v : h.n) gesamt += v;
    auto f = [&](size_t i) { return h.n[static_cast<unsigned char>(lit[i])]; };
    for (size_t i = 1; i < lit.size(); ++i)
        if (f(i) < f(o1)) o1 = i;
    o2 = o1 == 0 ? 1 : 0;
    for (size_t i = 0; i < lit.size(); ++i)
        if (i != o1 && f(i) < f(o2)) o2 = i;
    o3 = lit.size() > 1 ? o2 : o1;
    for (size_t i = 0; i < lit.size(); ++i)
        if (i != o1 && i != o2 && (o3 == o2 || f(i) < f(o3))) o3 = i;
    double g = static_cast<double>(gesamt);
    rang = (static_cast<double>(f(o1)) + 1) / g;
    if (lit.size() > 1) rang *= (static_cast<double>(f(o2)) + 1) / g;
}

const char* Literalsuche::finde(const char* h, size_t n) const {
    const size_t m = lit.size();
    if (m == 0 || m > n) return nullptr;
    if (m == 1) return static_cast<const char*>(std::memchr(h, lit[0], n));
    const char* p = h;
    const char* letzt = h + (n - m); // the last place an occurrence can begin
    const char c1 = lit[o1], c2 = lit[o2];
#if defined(VUMO_AVX2)
    if (hat_avx2())
        if (const char* q = finde32(p, letzt, lit.data(), m, o1, o2)) return q;
#endif
#if defined(__SSE2__)
    const __m128i v1 = _mm_set1_epi8(c1), v2 = _mm_set1_epi8(c2);
    // Loads reach p + o + 15 <= letzt + m - 1, inside the buffer.
    while (letzt - p >= 16) {
        __m128i t =
            _mm_and_si128(_mm_cmpeq_epi8(lade16(p + o1), v1), _mm_cmpeq_epi8(lade16(p + o2), v2));
        unsigned maske = static_cast<unsigned>(_mm_movemask_epi8(t));
        while (maske) {
            const char* q = p + __builtin_ctz(maske);
            if (std::memcmp(q, lit.data(), m) == 0) return q;
            maske &= maske - 1;
        }
        p += 16;
    }
#endif
    for (; p <= letzt; ++p)
        if (p[o1] == c1 && p[o2] == c2 && std::memcmp(p, lit.data(), m) == 0) return p;
    return nullptr;
}

Satzhalt Literalsuche::finde_satz(const char* b, const char* e) const {
    Satzhalt h;
    const size_t m = lit.size();
    // A one-byte text: the second test repeats the first.
    const size_t q2 = m > 1 ? o2 : o1;
    const Satzziel z{lit.data(), m, o1, q2, o3, lit[o1], lit[q2], lit[o3]};
    const char* p = b;
#if defined(VUMO_AVX2)
    if (hat_avx2() && schritte32(p, e, z, h)) return h;
#endif
#if defined(__SSE2__)
    if (schritte16(p, e, z, h)) return h;
#endif
    for (; p < e; ++p) {
        if (*p == '\r') return halt(h, Satzhalt::ANDERS, p);
        if (static_cast<size_t>(e - p) >= m && p[z.q1] == z.c1 && p[z.q2] == z.c2 &&
            p[z.q3] == z.c3 && std::memcmp(p, z.text, m) == 0)
            return halt(h, Satzhalt::TREFFER, p);
        if (*p == '\n' && e - p >= 2 && p[1] == '\n') {
            if (e - p >= 3 && p[2] == '\n') return halt(h, Satzhalt::ANDERS, p);
            ++h.paare;
        }
    }
    return halt(h, Satzhalt::ENDE, e);
}
