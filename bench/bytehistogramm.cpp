// The yardstick of CHARSTA in bench/stats.sh: the plainest fast byte count,
// eight tables so that runs of one byte value do not wait on one counter,
// read in the blocks CHARSTA reads. Writes CHARSTA's output lines, so the
// two outputs can be compared byte for byte.
// Usage: bytehistogramm INPUT OUTPUT
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bytehistogramm INPUT OUTPUT\n");
        return 2;
    }
    FILE* ein = std::fopen(argv[1], "rb");
    FILE* aus = std::fopen(argv[2], "wb");
    if (!ein || !aus) {
        std::perror("fopen");
        return 2;
    }
    static uint64_t tafel[8][256];
    std::vector<unsigned char> puffer(size_t(1) << 18);
    for (;;) {
        const size_t n = std::fread(puffer.data(), 1, puffer.size(), ein);
        const unsigned char* p = puffer.data();
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            for (int k = 0; k < 8; ++k) ++tafel[k][p[i + k]];
        for (; i < n; ++i) ++tafel[0][p[i]];
        if (n < puffer.size()) break;
    }
    if (std::ferror(ein)) {
        std::perror("read");
        return 1;
    }
    for (int b = 0; b < 256; ++b) {
        uint64_t z = 0;
        for (int k = 0; k < 8; ++k) z += tafel[k][b];
        if (z && std::fprintf(aus, "x%02X=%03d='%c' kommt %10" PRIu64 " mal vor\n", b, b,
                              b > 31 ? b : '.', z) < 0)
            return 1;
    }
    return std::fclose(aus) == 0 ? 0 : 1;
}
