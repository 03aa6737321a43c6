// Deterministic test data for the statistics benchmarks: title records of
// tab-separated lines (category, record key, text), an empty line after each
// record; stats_gen MEGABYTES FILE.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Writes records of 4 to 11 tab-separated lines until about MEGABYTES mebibytes are out (3 gives 3
// << 20 = 3145728 bytes). A fixed-seed xorshift generator picks each line's category from the
// table, its text length (15 to 84) and its characters (a space when a draw divides by 7, else a
// lowercase letter), so every run writes the same file. The key is "ID" plus the nine-digit record
// number. The buffer is written only once it passes 1 MiB, and only written bytes count toward the
// target, so the file ends past it. It returns 2 on bad arguments or a failed open, and 1 when
// closing fails.
int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const uint64_t ziel = std::strtoull(argv[1], nullptr, 10) << 20;
    FILE* f = std::fopen(argv[2], "wb");
    if (!f) return 2;
    static const char* const kat[] = {"0000", "0001", "0500", "1100", "2000", "3000", "3010",
                                      "4000", "4020", "4060", "5100", "7100", "8000", "9000"};
    uint64_t x = 88172645463325252ull;
    auto zufall = [&] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    std::string puffer, zeile;
    uint64_t geschrieben = 0;
    for (uint64_t rec = 0; geschrieben < ziel; ++rec) {
        char key[32];
        std::snprintf(key, sizeof key, "ID%09llu", static_cast<unsigned long long>(rec));
        int n = 4 + static_cast<int>(zufall() % 8);
        for (int i = 0; i < n; ++i) {
            zeile = kat[zufall() % (sizeof kat / sizeof *kat)];
            zeile += '\t';
            zeile += key;
            zeile += '\t';
            int len = 15 + static_cast<int>(zufall() % 70);
            for (int k = 0; k < len; ++k) {
                uint64_t r = zufall();
                zeile += (r % 7 == 0) ? ' ' : static_cast<char>('a' + (r >> 8) % 26);
            }
            zeile += '\n';
            puffer += zeile;
        }
        puffer += '\n';
        if (puffer.size() > (1 << 20)) {
            std::fwrite(puffer.data(), 1, puffer.size(), f);
            geschrieben += puffer.size();
            puffer.clear();
        }
    }
    std::fwrite(puffer.data(), 1, puffer.size(), f);
    return std::fclose(f) == 0 ? 0 : 1;
}
