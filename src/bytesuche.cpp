// Whole-buffer byte searches of the selection tools. SSE2 is part of every
// x86-64; elsewhere the plain loops give the same results.
#include "bytesuche.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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

} // namespace

int64_t zaehle_byte(const char* b, const char* e, char c) {
    int64_t n = 0;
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

int64_t zaehle_paare(const char* b, const char* e, bool& drei) {
    int64_t n = 0;
    drei = false;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    while (e - b >= 18) {
        __m128i acc = _mm_setzero_si128();
        __m128i tri = _mm_setzero_si128();
        int runden = 0;
        while (e - b >= 18 && runden < 255) {
            __m128i a = _mm_cmpeq_epi8(lade16(b), lf);
            __m128i p = _mm_and_si128(a, _mm_cmpeq_epi8(lade16(b + 1), lf));
            tri = _mm_or_si128(tri, _mm_and_si128(p, _mm_cmpeq_epi8(lade16(b + 2), lf)));
            acc = _mm_sub_epi8(acc, p);
            b += 16;
            ++runden;
        }
        n += summe_bytes(acc);
        if (_mm_movemask_epi8(tri)) drei = true;
    }
#endif
    for (; e - b >= 2; ++b) {
        if (b[0] != '\n' || b[1] != '\n') continue;
        ++n;
        if (e - b >= 3 && b[2] == '\n') drei = true;
    }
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
#if defined(__SSE2__)
    const __m128i v1 = _mm_set1_epi8(c1), v2 = _mm_set1_epi8(c2);
    // Loads reach p + o + 15 <= letzt + m - 1, inside the buffer.
    while (letzt - p >= 16) {
        __m128i t = _mm_and_si128(_mm_cmpeq_epi8(lade16(p + o1), v1),
                                  _mm_cmpeq_epi8(lade16(p + o2), v2));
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
