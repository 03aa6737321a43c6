// Benchmark data: N lines (default 5,000,000) of 10 to 80 bytes, the same
// bytes on every run: a number of 1 to 8 digits, a TAB, then random text with
// an occasional second TAB. Usage: gen_lines OUT [N]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

uint64_t zustand = 0x9E3779B97F4A7C15ull;

uint64_t zufall() {
    zustand ^= zustand << 13;
    zustand ^= zustand >> 7;
    zustand ^= zustand << 17;
    return zustand;
}

const char ZEICHEN[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_lines OUT [N]\n");
        return 2;
    }
    long n = argc > 2 ? std::atol(argv[2]) : 5000000;
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    std::vector<char> buf;
    buf.reserve(1 << 20);
    for (long i = 0; i < n; ++i) {
        int laenge = 10 + static_cast<int>(zufall() % 71);
        int ziffern = 1 + static_cast<int>(zufall() % 8);
        int k = 0;
        for (; k < ziffern; ++k) buf.push_back(static_cast<char>('0' + zufall() % 10));
        buf.push_back('\t');
        ++k;
        int zweiter = static_cast<int>(zufall() % 4 == 0 ? k + 3 + zufall() % 20 : 1000);
        for (; k < laenge; ++k)
            buf.push_back(k == zweiter ? '\t' : ZEICHEN[zufall() % (sizeof ZEICHEN - 1)]);
        buf.push_back('\n');
        if (buf.size() > (1 << 20) - 100) {
            std::fwrite(buf.data(), 1, buf.size(), f);
            buf.clear();
        }
    }
    std::fwrite(buf.data(), 1, buf.size(), f);
    return std::fclose(f) == 0 ? 0 : 1;
}
