// HEXDUMP: reads the stretch in large blocks and formats each line from a
// table of hex pairs into one output block; no per-byte stdio calls.
#include "hexdump.h"

#include "blockausgabe.h"
#include "modulschema.h"
#include "quelle.h"
#include "meldung.h"
#include "speicherwache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t ZEILE = 68;
constexpr size_t BLOCK = 16 * 8192;

struct HexPaare {
    char p[256][2];
    HexPaare() {
        static const char h[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            p[b][0] = h[b >> 4];
            p[b][1] = h[b & 15];
        }
    }
};

// The number after key in the control string, read as atoi reads it
// (blanks, sign, digits); dflt when key does not occur.
int64_t zahl_nach(const char* steuer, const char* key, int64_t dflt) {
    const char* s = std::strstr(steuer, key);
    if (!s) return dflt;
    return std::strtoll(s + std::strlen(key), nullptr, 10);
}

// One dump line for the n (1..16) bytes at b whose first byte lies at offset.
void zeile_formatieren(char* z, uint64_t offset, const unsigned char* b, size_t n,
                       const HexPaare& hex) {
    static const char klein[] = "0123456789abcdef";
    std::memset(z, ' ', ZEILE - 1);
    for (int i = 7; i >= 0; --i, offset >>= 4) z[i] = klein[offset & 15];
    char* h = z + 13;
    char* c = z + 51;
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(h + 2 * i + i / 4, hex.p[b[i]], 2);
        c[i] = (b[i] >= 0x20 && b[i] <= 0x7F) ? static_cast<char>(b[i]) : '.';
    }
    z[ZEILE - 1] = '\n';
}

} // namespace

int hexdump(Parameter& p) try {
    const Modulschema schema(p);
    if (!p.ein) return meldung(p.protokoll, "src\\hexdump", 37, " keine Eingabe Datei\n");
    int64_t beg = zahl_nach(p.steuerstring, "beg=", 0);
    int64_t len = zahl_nach(p.steuerstring, "len=", 512);
    if (!p.aus && !p.aus_stream) p.aus = stdout;

    bool ueberlesen = false; // a pipe cannot seek: the bytes before beg are read over
    if (beg >= 0) {
        ueberlesen = fseeko(p.ein, static_cast<off_t>(beg), SEEK_SET) != 0;
    } else if (fseeko(p.ein, static_cast<off_t>(beg), SEEK_END) != 0) {
        return meldung(p.protokoll, "src\\hexdump", 61, " beg= liegt vor dem Dateianfang\n");
    }
    // No more is read than the dump shows (in whole lines): a terminal or an
    // endless device is not asked for a megabyte.
    // A block is whole lines: the length is cut to it first, so that the
    // largest length cannot overflow on the way up to a whole line.
    const int64_t zeilen_bytes =
        len > 0 ? (std::min<int64_t>(len, int64_t(BLOCK)) + 15) / 16 * 16 : 16;
    Quelle ein(p.ein, static_cast<size_t>(zeilen_bytes));
    for (int64_t rest = ueberlesen ? beg : 0; rest > 0 && ein.mehr();) {
        const int64_t da = ein.datenende() - ein.daten();
        const int64_t weg = std::min(rest, da);
        ein.verbrauchen(ein.daten() + weg);
        rest -= weg;
    }

    static const HexPaare hex;
    int64_t ausgegeben = 0;
    {
        BlockAusgabe aus(p.aus, p.aus_stream);
        ein.an_ausgabe_binden(aus);
        uint64_t offset = 0;
        while (ausgegeben < len) {
            // Whole lines until the end: a short rest waits for the next block.
            const size_t da = static_cast<size_t>(ein.datenende() - ein.daten());
            if (da < 16 && !ein.zu_ende()) {
                ein.mehr(ein.daten());
                continue;
            }
            if (da == 0) break;
            const size_t ganz = ein.zu_ende() ? da : da / 16 * 16;
            const size_t n = static_cast<size_t>(
                std::min<int64_t>(len - ausgegeben, static_cast<int64_t>(ganz)));
            const unsigned char* puffer = reinterpret_cast<const unsigned char*>(ein.daten());
            for (size_t i = 0; i < n; i += 16, offset += 16) {
                size_t k = std::min<size_t>(16, n - i);
                // Offsets above 32 bits need more digits than the line has room for.
                if (offset >> 32) {
                    char z[ZEILE];
                    zeile_formatieren(z, offset & 0xFFFFFFFFu, &puffer[i], k, hex);
                    char lang[16];
                    int l = std::snprintf(lang, sizeof lang, "%llx",
                                          static_cast<unsigned long long>(offset));
                    aus.anhaengen(lang, static_cast<size_t>(l));
                    aus.anhaengen(z + 8, ZEILE - 8);
                } else {
                    zeile_formatieren(aus.reservieren(ZEILE), offset, &puffer[i], k, hex);
                    aus.belegen(ZEILE);
                }
            }
            ein.verbrauchen(ein.daten() + n);
            ausgegeben += static_cast<int64_t>(n);
        }
        if (ein.fehler()) return meldung(p.protokoll, "src\\hexdump", 63, " Lesefehler Eingabe\n");
        // Nobody closes the standard output after the run: abschluss flushes it.
        if (!aus.abschluss())
            return meldung(p.protokoll, "src\\hexdump", 65, " Schreibfehler Ausgabe\n");
    }
    *p.protokoll << ausgegeben << " Zeichen ausgegeben";
    return 0;
} catch (...) {
    return speicher_meldung(p.protokoll, "src\\hexdump", 69, " malloc fehler\n");
}
