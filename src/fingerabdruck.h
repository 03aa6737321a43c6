// A 64-bit fingerprint of bytes, fed in pieces of any size: the same bytes
// give the same value however they are cut. It tells bytes that another
// program changed from those that were read, at the speed the page cache
// delivers them (four independent lanes over 32-byte stripes); it is no
// defence against someone who aims at a collision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class Fingerabdruck {
public:
    void dazu(const char* p, size_t n) {
        laenge += n;
        if (rest_n > 0) {
            const size_t teil = n < streifen - rest_n ? n : streifen - rest_n;
            std::memcpy(rest + rest_n, p, teil);
            rest_n += teil;
            p += teil;
            n -= teil;
            if (rest_n < streifen) return;
            streifen_nehmen(rest);
            rest_n = 0;
        }
        for (; n >= streifen; p += streifen, n -= streifen) streifen_nehmen(p);
        std::memcpy(rest, p, n);
        rest_n = n;
    }

    uint64_t wert() const {
        uint64_t h = links(a[0], 1) + links(a[1], 7) + links(a[2], 12) + links(a[3], 18);
        h += laenge;
        size_t i = 0;
        for (; i + 8 <= rest_n; i += 8) {
            h ^= runde(0, wort(rest + i));
            h = links(h, 27) * p1 + p4;
        }
        for (; i < rest_n; ++i) {
            h ^= uint64_t(static_cast<unsigned char>(rest[i])) * p5;
            h = links(h, 11) * p1;
        }
        h ^= h >> 33;
        h *= p2;
        h ^= h >> 29;
        h *= p3;
        h ^= h >> 32;
        return h;
    }

    static uint64_t von(std::string_view s) {
        Fingerabdruck f;
        f.dazu(s.data(), s.size());
        return f.wert();
    }

private:
    static constexpr size_t streifen = 32;
    static constexpr uint64_t p1 = 0x9E3779B185EBCA87ull;
    static constexpr uint64_t p2 = 0xC2B2AE3D27D4EB4Full;
    static constexpr uint64_t p3 = 0x165667B19E3779F9ull;
    static constexpr uint64_t p4 = 0x85EBCA77C2B2AE63ull;
    static constexpr uint64_t p5 = 0x27D4EB2F165667C5ull;

    static uint64_t links(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
    static uint64_t wort(const char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    static uint64_t runde(uint64_t acc, uint64_t w) { return links(acc + w * p2, 31) * p1; }
    void streifen_nehmen(const char* p) {
        for (int i = 0; i < 4; ++i) a[i] = runde(a[i], wort(p + 8 * i));
    }

    uint64_t a[4] = {p1 + p2, p2, 0, 0 - p1};
    uint64_t laenge = 0;
    char rest[streifen] = {};
    size_t rest_n = 0;
};
