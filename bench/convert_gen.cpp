// Writes the benchmark input of the conversion tools: title-record-like lines
// ("4000 ..." and other category codes) of German text with umlauts, all of
// it ISO-8859-15 characters, never the text END. Deterministic.
// Usage: convert_gen BYTES OUTPUT
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: convert_gen BYTES OUTPUT\n");
        return 2;
    }
    const int64_t want = std::atoll(argv[1]);
    FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 1;
    const char* words[] = {
        "Geschichte", "der",      "Stadt",   "Mainz",  "über",           "Bücher",     "und",
        "Schriften",  "Fürsten",  "Märchen", "Straße", "Öffentlichkeit", "Bibliothek", "Katalog",
        "Preis",      "5 €",      "Grüße",   "aus",    "Köln",           "an",         "alle",
        "Leser",      "Jahrbuch", "Band",    "Ausgabe"};
    const char* codes[] = {"0500 ", "1100 ", "3000 ", "4000 ", "4020 ", "4060 ", "5050 "};
    const int nw = sizeof words / sizeof *words, nc = sizeof codes / sizeof *codes;
    uint64_t x = 12345;
    auto next = [&]() {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(x >> 33);
    };
    std::string line;
    int64_t written = 0;
    while (written < want) {
        line = codes[next() % nc];
        int n = 2 + static_cast<int>(next() % 9);
        for (int i = 0; i < n; ++i) {
            if (i) line += ' ';
            line += words[next() % nw];
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
        written += static_cast<int64_t>(line.size());
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
