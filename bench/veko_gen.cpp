// Writes a pedigree file and a file of coefficient questions for the kinship
// benchmark: PERSONS persons over 20 generations in families of five per
// generation, as a genealogy of many unrelated families looks. Most persons
// have both parents in the generation before, some one, some none (married
// in); the lines stand in random order. Half the questions ask for two
// persons of one family, half for any two. Deterministic.
// Usage: veko_gen PERSONS PEDIGREE QUESTIONS COUNT
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: veko_gen PERSONS PEDIGREE QUESTIONS COUNT\n");
        return 2;
    }
    const int64_t n = std::atoll(argv[1]);
    const int64_t fragen = std::atoll(argv[4]);
    const int64_t generationen = 20, breite = 5;
    const int64_t je_generation = n / generationen;
    const int64_t familien = je_generation / breite;
    if (familien < 1 || fragen < 0) return 2;
    std::mt19937_64 zufall(42);
    auto wahl = [&](int64_t k) { return static_cast<int64_t>(zufall() % uint64_t(k)); };
    auto name = [](int64_t g, int64_t f, int64_t k) {
        return "Person " + std::to_string(f) + "-" + std::to_string(g) + "-" + std::to_string(k);
    };

    std::vector<std::string> zeilen;
    zeilen.reserve(size_t(generationen * familien * breite));
    for (int64_t g = 0; g < generationen; ++g) {
        for (int64_t f = 0; f < familien; ++f) {
            for (int64_t k = 0; k < breite; ++k) {
                std::string z = name(g, f, k);
                const int64_t art = g == 0 ? 0 : wahl(100);
                std::string vater, mutter;
                if (art >= 5) {
                    const int64_t v = wahl(breite);
                    const int64_t m = (v + 1 + wahl(breite - 1)) % breite;
                    if (art >= 8) vater = name(g - 1, f, v);
                    if (art < 8 || art >= 11) mutter = name(g - 1, f, m);
                }
                zeilen.push_back(z + "\t" + vater + "\t" + mutter + "\n");
            }
        }
    }
    std::shuffle(zeilen.begin(), zeilen.end(), zufall);
    FILE* p = std::fopen(argv[2], "wb");
    if (!p) return 1;
    for (const std::string& z : zeilen) std::fwrite(z.data(), 1, z.size(), p);
    if (std::fclose(p) != 0) return 1;

    FILE* q = std::fopen(argv[3], "wb");
    if (!q) return 1;
    for (int64_t i = 0; i < fragen; ++i) {
        const int64_t f = wahl(familien);
        const int64_t f2 = i % 2 ? wahl(familien) : f;
        std::string z = name(wahl(generationen), f, wahl(breite)) + "\t" +
                        name(wahl(generationen), f2, wahl(breite)) + "\t\n";
        std::fwrite(z.data(), 1, z.size(), q);
    }
    return std::fclose(q) != 0;
}
