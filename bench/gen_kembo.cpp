// Writes a deterministic record editor file for the benchmarks: COUNT records,
// each with its identifier line, a parent link (all but the first few) and a
// few title lines, about 100 bytes a record, each closed by an empty line.
// Each pair BYTES LINES adds one large record of about BYTES bytes in LINES
// title lines; the large ones stand evenly among the others, the k-th of m
// behind record COUNT * k / (m + 1) (so its number there is that plus k),
// with the identifier COUNT + k.
// Usage: gen_kembo OUTPUT COUNT [BYTES LINES]...  (the same arguments give the
// same bytes; the small records do not depend on the large ones)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// splitmix64: fixed seeds, so every run writes the same file
struct Zufall {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t below(uint64_t n) { return next() % n; }
    template <size_t N> const char* pick(const char* const (&a)[N]) { return a[below(N)]; }
};

const char* const namen[] = {"Mann",   "Goethe", "Schiller", "Fontane", "Kafka", "Hesse",
                             "Brecht", "Grass",  "Storm",    "Keller",  "Heine", "Lessing",
                             "Kleist", "Rilke",  "Musil",    "Zweig",   "Roth",  "Seghers"};
const char* const vornamen[] = {"Thomas",  "Johann", "Friedrich", "Theodor", "Franz",    "Hermann",
                                "Bertolt", "Anna",   "Christa",   "Rainer",  "Heinrich", "Ricarda"};
const char* const woerter[] = {"Haus",  "Reise", "Nacht",  "Sommer", "Briefe", "Gedichte",
                               "Krieg", "Stadt", "Garten", "Zeit",   "Wald",   "Meer",
                               "Brief", "Leben", "Abend",  "Weg",    "Fluss",  "Licht"};

struct Gross {
    long bytes;
    long zeilen;
};

// A large record: the identifier line, then title lines of one length, so
// that the record holds about g.bytes bytes.
bool gross_schreiben(FILE* f, long id, const Gross& g, Zufall& z) {
    std::string kopf = "000 " + std::to_string(id) + "\n0500 a\n";
    const long laenge = std::max(8L, (g.bytes - static_cast<long>(kopf.size())) / g.zeilen);
    if (std::fwrite(kopf.data(), 1, kopf.size(), f) != kopf.size()) return false;
    std::string zeile;
    for (long i = 0; i < g.zeilen; ++i) {
        zeile = "4000";
        while (static_cast<long>(zeile.size()) < laenge - 1) {
            zeile += ' ';
            zeile += z.pick(woerter);
        }
        zeile.resize(static_cast<size_t>(laenge - 1));
        if (zeile.back() == ' ') zeile.back() = '.';
        zeile += '\n';
        if (std::fwrite(zeile.data(), 1, zeile.size(), f) != zeile.size()) return false;
    }
    return std::fputc('\n', f) != EOF;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: gen_kembo OUTPUT COUNT [BYTES LINES]...\n");
        return 2;
    }
    const long anzahl = std::atol(argv[2]);
    std::vector<Gross> grosse;
    for (int a = 3; a + 1 < argc; a += 2) {
        Gross g{std::atol(argv[a]), std::atol(argv[a + 1])};
        if (g.bytes < 1 || g.zeilen < 1) {
            std::fprintf(stderr, "gen_kembo: BYTES and LINES must be positive\n");
            return 2;
        }
        grosse.push_back(g);
    }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    Zufall z{0x2545F4914F6CDD1Dull};
    Zufall zg{0x9E3779B97F4A7C15ull};
    const long m = static_cast<long>(grosse.size());
    long k = 0; // large records written
    bool gut = true;
    std::string r;
    for (long id = 0; id <= anzahl && gut; ++id) {
        // The large records behind record id.
        while (k < m && anzahl * (k + 1) / (m + 1) == id) {
            gut = gut && gross_schreiben(f, anzahl + k + 1, grosse[static_cast<size_t>(k)], zg);
            ++k;
        }
        if (id == anzahl) break;
        const long nr = id + 1;
        r.clear();
        r += "000 " + std::to_string(nr) + "\n";
        r += "0500 a\n";
        if (nr > 3) r += "013 " + std::to_string(1 + z.below(static_cast<uint64_t>(nr - 1))) + "\n";
        r += std::string("3000 ") + z.pick(namen) + ", " + z.pick(vornamen) + "\n";
        r += std::string("4000 ") + z.pick(woerter) + " und " + z.pick(woerter) + " " +
             z.pick(woerter) + "\n";
        r += "1100 " + std::to_string(1800 + z.below(220)) + "\n";
        r += "4030 Berlin : Verlag\n\n";
        gut = std::fwrite(r.data(), 1, r.size(), f) == r.size();
    }
    return std::fclose(f) == 0 && gut ? 0 : 1;
}
