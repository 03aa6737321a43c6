// Benchmark data: a file of title records (about MB megabytes, default 200),
// the same bytes on every run; most records carry an author line 3000, some
// do not. Usage: gen_sort_titles OUT [MB]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Fixed nonzero seed for the xorshift generator below, so every run with the same MB writes the
// same bytes.
uint64_t zustand = 0x2545F4914F6CDD1Dull;

uint64_t zufall() {
    zustand ^= zustand << 13;
    zustand ^= zustand >> 7;
    zustand ^= zustand << 17;
    return zustand;
}

// Appends 3 to 11 random lowercase letters (3 plus 0 to 8). With gross, the first letter becomes
// uppercase by subtracting 32, the ASCII distance from 'a' to 'A'.
void wort(std::string& s, bool gross) {
    int n = 3 + static_cast<int>(zufall() % 9);
    for (int i = 0; i < n; ++i) {
        char c = static_cast<char>('a' + zufall() % 26);
        s.push_back(i == 0 && gross ? static_cast<char>(c - 32) : c);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_sort_titles OUT [MB]\n");
        return 2;
    }
    long mb = argc > 2 ? std::atol(argv[2]) : 200;
    // Megabytes here are binary: the default 200 gives 200 << 20 = 209,715,200 bytes.
    uint64_t ziel = static_cast<uint64_t>(mb) << 20;
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    std::string s;
    uint64_t geschrieben = 0;
    for (long id = 1; geschrieben < ziel; ++id) {
        s += "000 " + std::to_string(id) + "\n";
        if (zufall() % 10 != 0) {
            s += "3000 ";
            wort(s, true);
            s += ", ";
            wort(s, true);
            s += "\n";
        }
        s += "4000 ";
        int woerter = 2 + static_cast<int>(zufall() % 8);
        for (int w = 0; w < woerter; ++w) {
            if (w) s += ' ';
            wort(s, w == 0);
        }
        s += "\n4030 ";
        wort(s, true);
        s += " : ";
        wort(s, true);
        // Year from 1500 to 2024.
        s += "\n1100 " + std::to_string(1500 + zufall() % 525) + "\n";
        int weitere = static_cast<int>(zufall() % 6);
        for (int w = 0; w < weitere; ++w) {
            // Zero to five further lines with a category code from 5000 to 8999.
            s += std::to_string(5000 + zufall() % 4000) + " ";
            wort(s, false);
            s += ' ';
            wort(s, false);
            s += "\n";
        }
        s += "\n";
        // geschrieben grows only here, in chunks just over 1 MiB, and s is empty after each one.
        // The loop can therefore end only right after a flush, and the file exceeds ziel by less
        // than one chunk.
        if (s.size() > (1 << 20)) {
            std::fwrite(s.data(), 1, s.size(), f);
            geschrieben += s.size();
            s.clear();
        }
    }
    std::fwrite(s.data(), 1, s.size(), f);
    return std::fclose(f) == 0 ? 0 : 1;
}
