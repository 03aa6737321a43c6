// Copies and fills of a few bytes: short lines as they are read and put into
// the output block, and the pieces of a line (fields, printf results, the
// texts of a join) are mostly shorter than sixteen bytes, where a call of
// memcpy or memset costs more than the bytes. Two overlapping moves of fixed
// size cover every length up to 32 (a fill up to sixteen).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline void kurz_kopieren(char* z, const char* q, size_t n) {
    if (n >= 8) {
        if (n > 16) {
            if (n > 32) {
                std::memcpy(z, q, n);
                return;
            }
            struct Sechzehn {
                char b[16];
            } a, b;
            std::memcpy(&a, q, 16);
            std::memcpy(&b, q + n - 16, 16);
            std::memcpy(z, &a, 16);
            std::memcpy(z + n - 16, &b, 16);
            return;
        }
        uint64_t a, b;
        std::memcpy(&a, q, 8);
        std::memcpy(&b, q + n - 8, 8);
        std::memcpy(z, &a, 8);
        std::memcpy(z + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, q, 4);
        std::memcpy(&b, q + n - 4, 4);
        std::memcpy(z, &a, 4);
        std::memcpy(z + n - 4, &b, 4);
    } else if (n > 0) {
        const char a = q[0], b = q[n / 2], c = q[n - 1];
        z[0] = a;
        z[n / 2] = b;
        z[n - 1] = c;
    }
}

inline void kurz_fuellen(char* z, char c, size_t n) {
    if (n > 16) {
        std::memset(z, c, n);
        return;
    }
    const uint64_t muster = 0x0101010101010101u * static_cast<unsigned char>(c);
    if (n >= 8) {
        std::memcpy(z, &muster, 8);
        std::memcpy(z + n - 8, &muster, 8);
    } else if (n >= 4) {
        std::memcpy(z, &muster, 4);
        std::memcpy(z + n - 4, &muster, 4);
    } else if (n > 0) {
        z[0] = c;
        z[n / 2] = c;
        z[n - 1] = c;
    }
}
