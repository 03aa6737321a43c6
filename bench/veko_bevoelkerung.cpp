// Writes the pedigrees of the kinship benchmark's harder rows: one connected
// population (WIDTH persons per generation over GENERATIONS generations, the
// father drawn from the first half of the generation before, the mother from
// the second), or a chain of LENGTH generations with a founder married in at
// each. Names: G<generation>-<k>; K<i> and S<i> for the chain. Deterministic.
// Usage: veko_bevoelkerung netz WIDTH GENERATIONS FILE | kette LENGTH FILE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

int main(int argc, char** argv) {
    const bool netz = argc == 5 && std::strcmp(argv[1], "netz") == 0;
    const bool kette = argc == 4 && std::strcmp(argv[1], "kette") == 0;
    if (!netz && !kette) {
        std::fprintf(stderr,
                     "usage: veko_bevoelkerung netz WIDTH GENERATIONS FILE | kette LENGTH FILE\n");
        return 2;
    }
    FILE* f = std::fopen(argv[argc - 1], "wb");
    if (!f) return 1;
    std::string z;
    if (netz) {
        const int64_t breite = std::atoll(argv[2]), generationen = std::atoll(argv[3]);
        if (breite < 2 || generationen < 1) return 2;
        std::mt19937_64 zufall(26);
        const int64_t halb = breite / 2;
        auto name = [](int64_t g, int64_t k) {
            return "G" + std::to_string(g) + "-" + std::to_string(k);
        };
        for (int64_t g = 0; g < generationen; ++g) {
            for (int64_t k = 0; k < breite; ++k) {
                z = name(g, k);
                if (g > 0) {
                    z += "\t" + name(g - 1, static_cast<int64_t>(zufall() % uint64_t(halb)));
                    z += "\t" + name(g - 1, halb + static_cast<int64_t>(zufall() %
                                                                        uint64_t(breite - halb)));
                } else {
                    z += "\t\t";
                }
                z += "\n";
                if (std::fwrite(z.data(), 1, z.size(), f) != z.size()) return 1;
            }
        }
    } else {
        const int64_t n = std::atoll(argv[2]);
        if (n < 1) return 2;
        z = "K0\t\t\n";
        if (std::fwrite(z.data(), 1, z.size(), f) != z.size()) return 1;
        for (int64_t i = 1; i < n; ++i) {
            const std::string k = std::to_string(i);
            z = "S" + k + "\t\t\nK" + k + "\tK" + std::to_string(i - 1) + "\tS" + k + "\n";
            if (std::fwrite(z.data(), 1, z.size(), f) != z.size()) return 1;
        }
    }
    return std::fclose(f) != 0;
}
