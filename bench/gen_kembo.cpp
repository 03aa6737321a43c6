// Writes a deterministic record editor file for the benchmarks: COUNT records,
// each with its identifier line, a parent link (all but the first few) and a
// few title lines, about 100 bytes a record, each closed by an empty line.
// Usage: gen_kembo OUTPUT COUNT  (the same arguments give the same bytes)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

uint64_t state = 0x2545F4914F6CDD1Dull;

uint64_t next() {
    // splitmix64: fixed seed, so every run writes the same file
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t below(uint64_t n) {
    return next() % n;
}

template <size_t N> const char* pick(const char* const (&a)[N]) {
    return a[below(N)];
}

const char* const namen[] = {"Mann",   "Goethe", "Schiller", "Fontane", "Kafka", "Hesse",
                             "Brecht", "Grass",  "Storm",    "Keller",  "Heine", "Lessing",
                             "Kleist", "Rilke",  "Musil",    "Zweig",   "Roth",  "Seghers"};
const char* const vornamen[] = {"Thomas",  "Johann", "Friedrich", "Theodor", "Franz",    "Hermann",
                                "Bertolt", "Anna",   "Christa",   "Rainer",  "Heinrich", "Ricarda"};
const char* const woerter[] = {"Haus",  "Reise", "Nacht",  "Sommer", "Briefe", "Gedichte",
                               "Krieg", "Stadt", "Garten", "Zeit",   "Wald",   "Meer",
                               "Brief", "Leben", "Abend",  "Weg",    "Fluss",  "Licht"};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_kembo OUTPUT COUNT\n");
        return 2;
    }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    const long anzahl = std::atol(argv[2]);
    std::string r;
    for (long id = 1; id <= anzahl; ++id) {
        r.clear();
        r += "000 " + std::to_string(id) + "\n";
        r += "0500 a\n";
        if (id > 3) r += "013 " + std::to_string(1 + below(static_cast<uint64_t>(id - 1))) + "\n";
        r += std::string("3000 ") + pick(namen) + ", " + pick(vornamen) + "\n";
        r += std::string("4000 ") + pick(woerter) + " und " + pick(woerter) + " " + pick(woerter) +
             "\n";
        r += "1100 " + std::to_string(1800 + below(220)) + "\n";
        r += "4030 Berlin : Verlag\n\n";
        std::fwrite(r.data(), 1, r.size(), f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
