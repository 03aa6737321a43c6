// Writes a deterministic file of title records for the benchmarks: records of
// 5 to 15 lines with category codes, each closed by an empty line.
// Usage: gen_titles OUTPUT SIZE_MB  (the same arguments give the same bytes)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// splitmix64 state with a fixed seed; each call of next advances it, so the output depends only on
// the arguments.
uint64_t state = 0x9E3779B97F4A7C15ull;

uint64_t next() {
    // splitmix64: fixed seed, so every run writes the same file
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Reduces next() modulo n, so n must not be 0.
uint64_t below(uint64_t n) {
    return next() % n;
}

// N is taken from the array's own size, so pick chooses any entry without a separate count.
template <size_t N> const char* pick(const char* const (&a)[N]) {
    return a[below(N)];
}

const char* const nachnamen[] = {
    "Mann",      "Goethe",   "Schiller",   "Fontane", "Kafka",       "Hesse",   "Brecht",
    "Grass",     "Böll",     "Storm",      "Keller",  "Heine",       "Lessing", "Kleist",
    "Rilke",     "Musil",    "Zweig",      "Roth",    "Seghers",     "Wolf",    "Walser",
    "Lenz",      "Frisch",   "Dürrenmatt", "Hauff",   "Eichendorff", "Novalis", "Tieck",
    "Arnim",     "Brentano", "Gotthelf",   "Raabe",   "Meyer",       "Müller",  "Schmidt",
    "Schneider", "Fischer",  "Weber",      "Wagner",  "Becker",      "Schulz",  "Hoffmann",
    "Koch",      "Richter",  "Klein",      "Krüger",  "Hartmann",    "Lange",
};
const char* const vornamen[] = {"Thomas",  "Johann",   "Friedrich", "Theodor",  "Franz",
                                "Hermann", "Bertolt",  "Günter",    "Heinrich", "Anna",
                                "Christa", "Martin",   "Siegfried", "Max",      "Gottfried",
                                "Wilhelm", "Ingeborg", "Marie",     "Clara",    "Ludwig"};
const char* const woerter[] = {
    "Krieg",  "Frieden",  "Leben",  "Tod",     "Liebe",      "Zeit",   "Welt",    "Stadt",
    "Land",   "Meer",     "Berg",   "Wald",    "Nacht",      "Tag",    "Sonne",   "Regen",
    "Winter", "Sommer",   "Reise",  "Heimat",  "Geschichte", "Kunst",  "Musik",   "Sprache",
    "Recht",  "Staat",    "Kirche", "Schule",  "Familie",    "Arbeit", "Zukunft", "Erinnerung",
    "Briefe", "Gedichte", "Roman",  "Novelle", "Tagebuch",   "Werke",  "Studien", "Beiträge",
};
const char* const bindewoerter[] = {"und", "der", "die", "im", "am", "vom", "zur", "über"};
const char* const orte[] = {"Berlin",  "Weimar",    "Leipzig", "München",    "Frankfurt a.M.",
                            "Hamburg", "Wien",      "Zürich",  "Stuttgart",  "Köln",
                            "Dresden", "Göttingen", "Jena",    "Heidelberg", "Bern"};
const char* const verlage[] = {"Aufbau",  "Insel",   "Suhrkamp",   "Reclam", "Hanser",
                               "Rowohlt", "Fischer", "Diogenes",   "dtv",    "Wallstein",
                               "Metzler", "Beck",    "Kohlhammer", "Winter", "Niemeyer"};
const char* const status[] = {"Aa", "Af", "Ab", "Oa", "Aal"};

// Appends 1 to 5 words. At odd positions (2nd, 4th) a connective replaces the noun half the time,
// e.g. "Reise über Meer".
void titel(std::string& s) {
    int n = 1 + static_cast<int>(below(5));
    for (int i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += (i % 2 && below(2)) ? pick(bindewoerter) : pick(woerter);
    }
}

// Appends a number from lo up to but not including hi. zahl(s, 0, 10) gives one digit 0 to 9, and
// the 1100 year runs from 1750 to 2023.
void zahl(std::string& s, uint64_t lo, uint64_t hi) {
    s += std::to_string(lo + below(hi - lo));
}

// Categories that may follow the fixed 0500/3000/4000 lines, in file order.
struct Kategorie {
    const char* code;
    void (*fill)(std::string&);
};

// main depends on the positions in this array. Entries 0 to 2 are written before 3000, entry 3
// (3010) right after it, and entries 4 onward after 4000. Inserting or reordering entries changes
// which lines land where.
const Kategorie weitere[] = {
    {"0501", [](std::string& s) { s += "Text"; }},
    {"1100", [](std::string& s) { zahl(s, 1750, 2024); }},
    {"2000",
     [](std::string& s) {
         // An ISBN-shaped string 978-3-NNNNN-NNN-D; no check digit is computed.
         s += "978-3-";
         zahl(s, 10000, 99999);
         s += '-';
         zahl(s, 100, 999);
         s += '-';
         zahl(s, 0, 10);
     }},
    {"3010",
     [](std::string& s) {
         s += pick(nachnamen);
         s += ", ";
         s += pick(vornamen);
     }},
    {"4020",
     [](std::string& s) {
         zahl(s, 1, 12);
         s += ". Aufl.";
     }},
    {"4030",
     [](std::string& s) {
         s += pick(orte);
         s += " : ";
         s += pick(verlage);
     }},
    {"4060",
     [](std::string& s) {
         zahl(s, 20, 900);
         s += " S.";
     }},
    {"4070",
     [](std::string& s) {
         s += "/v";
         zahl(s, 1, 40);
     }},
    {"4110",
     [](std::string& s) {
         s += "!";
         titel(s);
         s += "! ; ";
         zahl(s, 1, 300);
     }},
    {"5050",
     [](std::string& s) {
         s += '|';
         zahl(s, 1, 9);
         s += '|';
         zahl(s, 10, 99);
     }},
    {"5100",
     [](std::string& s) {
         s += "|s|";
         s += pick(woerter);
     }},
    {"7001",
     [](std::string& s) {
         zahl(s, 10, 29);
         s += '-';
         zahl(s, 10, 13);
         s += '-';
         zahl(s, 70, 100);
     }},
    {"7100",
     [](std::string& s) {
         s += "Lit ";
         zahl(s, 100, 9999);
         s += " @ 80";
     }},
    {"8000", [](std::string& s) { titel(s); }},
};
// 14 entries, more than the 12 extras a record may ask for, so the distinct choice below always
// finishes.
const size_t WEITERE = sizeof weitere / sizeof weitere[0];

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_titles OUTPUT SIZE_MB\n");
        return 2;
    }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    // Megabytes here are decimal: SIZE_MB 3 gives 3,000,000 bytes.
    const uint64_t ziel = std::strtoull(argv[2], nullptr, 10) * 1000000ull;
    std::string s;
    s.reserve(1 << 21);
    uint64_t geschrieben = 0;
    uint64_t nr = 0;
    std::vector<bool> nimm(WEITERE);
    // The buffered s counts toward the target, so generation stops once the total reaches ziel.
    // Only the last record can overshoot, by at most its own length.
    while (geschrieben + s.size() < ziel) {
        // 5 to 15 lines: the three fixed ones and 2 to 12 of the others
        size_t extra = 2 + below(11);
        for (size_t i = 0; i < WEITERE; ++i) nimm[i] = false;
        // Draws entries until extra distinct ones are marked; a repeated draw does not count.
        for (size_t k = 0; k < extra;) {
            size_t i = below(WEITERE);
            if (!nimm[i]) {
                nimm[i] = true;
                ++k;
            }
        }
        s += "0500 ";
        s += pick(status);
        s += '\n';
        // Only entries 0 to 2 are checked here, keeping the category codes in ascending file
        // order.
        for (size_t i = 0; i < 3; ++i) { // 0501, 1100, 2000 come before 3000
            if (!nimm[i]) continue;
            s += weitere[i].code;
            s += ' ';
            weitere[i].fill(s);
            s += '\n';
        }
        s += "3000 ";
        s += pick(nachnamen);
        s += ", ";
        s += pick(vornamen);
        s += '\n';
        // Entry 3 is 3010, written right after the author line it goes with.
        if (nimm[3]) {
            s += "3010 ";
            weitere[3].fill(s);
            s += '\n';
        }
        s += "4000 ";
        titel(s);
        s += " / ";
        s += pick(vornamen);
        s += ' ';
        s += pick(nachnamen);
        s += '\n';
        // The remaining chosen entries follow 4000 in array order, which is ascending code order.
        for (size_t i = 4; i < WEITERE; ++i) {
            if (!nimm[i]) continue;
            s += weitere[i].code;
            s += ' ';
            weitere[i].fill(s);
            s += '\n';
        }
        s += '\n';
        ++nr;
        // Flushes at 1 MiB (binary) while the target is in decimal bytes; only the total matters
        // to the loop.
        if (s.size() >= (1u << 20)) {
            std::fwrite(s.data(), 1, s.size(), f);
            geschrieben += s.size();
            s.clear();
        }
    }
    // Writes the last partial buffer, which may hold up to 1 MiB of records.
    std::fwrite(s.data(), 1, s.size(), f);
    // fclose also writes out stdio's buffered data, so a full disk can show up only here.
    if (std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
