// UTFSTA: classifies the characters of each line, counts each distinct
// character in a process-wide table and keeps example lines. A character is
// found by its bytes in constant time; the table is put in byte order only
// when it is listed.
#include "modulschema.h"
#include "utfsta.h"

#include "blockausgabe.h"
#include "meldung.h"
#include "quelle.h"
#include "speicherwache.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Eintrag {
    uint32_t schluessel = 0; // the bytes, left-aligned big-endian: number order is byte order
    uint32_t laenge = 0;     // 1 to 4 bytes
    uint64_t anzahl = 0;
    uint32_t beispiel_anz = 0;
    uint32_t beispiel[4] = {}; // indices into Stand::beispiel_zeilen
};

// Everything that lives from run to run.
struct Stand {
    std::vector<Eintrag> tabelle;
    int32_t einzel[256]; // table index of each one-byte character, -1 none yet
    std::unordered_map<uint32_t, uint32_t> mehrbyte;
    std::vector<std::string> beispiel_zeilen; // each example line stored once
    std::vector<int64_t> beispiel_nr;
    int64_t zeilen = 0, laengste = 0, zeichen = 0, steuer = 0;

    Stand() { std::fill(std::begin(einzel), std::end(einzel), -1); }
};

Stand& stand() {
    static Stand s;
    return s;
}

enum Klasse { ASCII, LATIN, UTF81, UTF82, UTF83, UTF84, STEUER };

bool folge(unsigned char b) {
    return b >= 0x80 && b <= 0xBF;
}

// Class and byte length of the character at p (ende bounds the look-ahead).
Klasse zeichen_art(const unsigned char* p, const unsigned char* ende, uint32_t& laenge) {
    unsigned char b = *p;
    laenge = 1;
    if (b < 0x20) return STEUER;
    if (b < 0x80) return ASCII;
    if (b == 0xC0 || b == 0xC1) return UTF81;
    size_t rest = static_cast<size_t>(ende - p);
    if (b >= 0xC2 && b <= 0xDF && rest >= 2 && folge(p[1])) {
        laenge = 2;
        return UTF82;
    }
    if (b >= 0xE0 && b <= 0xEF && rest >= 3 && folge(p[1]) && folge(p[2])) {
        laenge = 3;
        return UTF83;
    }
    if (b >= 0xF0 && b <= 0xF4 && rest >= 4 && folge(p[1]) && folge(p[2]) && folge(p[3])) {
        laenge = 4;
        return UTF84;
    }
    return LATIN;
}

class Zeile {
public:
    Zeile(Stand& s, const char* text, size_t len) : s(s), text(text), len(len) {}

    // Every occurrence is an example, so a character twice in a line gets
    // that line twice.
    void beispiel_merken(Eintrag& e) {
        if (e.beispiel_anz >= 4) return;
        if (index < 0) {
            // The line and its number are stored together or not at all: the
            // state outlives a run that ran out of memory, and a later run
            // must not read a number that was never stored.
            s.beispiel_zeilen.emplace_back(text, len);
            try {
                s.beispiel_nr.push_back(s.zeilen);
            } catch (...) {
                s.beispiel_zeilen.pop_back();
                throw;
            }
            index = static_cast<int64_t>(s.beispiel_zeilen.size() - 1);
        }
        e.beispiel[e.beispiel_anz++] = static_cast<uint32_t>(index);
    }

    void zeichen_zaehlen(const unsigned char* p, uint32_t laenge) {
        int64_t i;
        if (laenge == 1) {
            i = s.einzel[*p];
            if (i < 0) i = s.einzel[*p] = neu(uint32_t{*p} << 24, 1);
        } else {
            uint32_t k = 0;
            for (uint32_t j = 0; j < 4; ++j) k = (k << 8) | (j < laenge ? p[j] : 0);
            auto it = s.mehrbyte.find(k);
            if (it == s.mehrbyte.end()) {
                // Entry and key together, as the example above.
                const int32_t neu_i = neu(k, laenge);
                try {
                    it = s.mehrbyte.emplace(k, static_cast<uint32_t>(neu_i)).first;
                } catch (...) {
                    s.tabelle.pop_back();
                    throw;
                }
            }
            i = it->second;
        }
        Eintrag& e = s.tabelle[static_cast<size_t>(i)];
        ++e.anzahl;
        beispiel_merken(e);
    }

private:
    int32_t neu(uint32_t schluessel, uint32_t laenge) {
        Eintrag e;
        e.schluessel = schluessel;
        e.laenge = laenge;
        s.tabelle.push_back(e);
        return static_cast<int32_t>(s.tabelle.size() - 1);
    }

    Stand& s;
    const char* text;
    size_t len;
    int64_t index = -1; // where this line is stored once it is an example
};

// Counts the characters of one line, its line end ("\n" and one "\r"
// before it) left out, into the class totals.
void zeile_analysieren(Stand& s, const char* text, size_t len, uint64_t* summen) {
    s.zeichen += static_cast<int64_t>(len);
    size_t inhalt = len;
    if (inhalt && text[inhalt - 1] == '\n') {
        --inhalt;
        if (inhalt && text[inhalt - 1] == '\r') --inhalt;
    }
    Zeile z(s, text, len);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* ende = p + inhalt;
    while (p < ende) {
        uint32_t laenge;
        Klasse k = zeichen_art(p, ende, laenge);
        z.zeichen_zaehlen(p, laenge);
        if (k == STEUER)
            ++s.steuer;
        else
            ++summen[k];
        p += laenge;
    }
}

} // namespace

int utfsta(Parameter& p) try {
    const Modulschema schema(p);
    if (!p.ein || !p.aus)
        return meldung(p.protokoll, "src\\utfsta", 47, " keine Ein- Ausgabedateien\n");
    Stand& s = stand();
    std::time_t start = std::time(nullptr);
    uint64_t summen[6] = {};

    auto zeile = [&](const char* b, size_t n) {
        ++s.zeilen;
        s.laengste = std::max<int64_t>(s.laengste, static_cast<int64_t>(n));
        zeile_analysieren(s, b, n, summen);
    };
    // Lines as they stand, LF and CR included; the rest of a line is kept in
    // front of the next block.
    Quelle ein(p.ein);
    for (const char* cur = ein.daten();;) {
        ein.mehr(cur);
        cur = ein.daten();
        const char* e = ein.datenende();
        for (const char* lf; (lf = static_cast<const char*>(
                                  std::memchr(cur, '\n', static_cast<size_t>(e - cur))));) {
            zeile(cur, static_cast<size_t>(lf + 1 - cur));
            cur = lf + 1;
        }
        if (ein.zu_ende()) {
            if (cur < e) zeile(cur, static_cast<size_t>(e - cur));
            break;
        }
    }
    if (ein.fehler()) return meldung(p.protokoll, "src\\utfsta", 48, " Lesefehler Eingabe\n");

    const struct {
        const char* label;
        int64_t wert;
    } zeilen[] = {
        {"zeile_anz ", s.zeilen},
        {"laengste  ", s.laengste},
        {"char _anz ", s.zeichen},
        {"ascii_ges ", static_cast<int64_t>(summen[ASCII])},
        {"latin_ges ", static_cast<int64_t>(summen[LATIN])},
        {"utf81_ges ", static_cast<int64_t>(summen[UTF81])},
        {"utf82_ges ", static_cast<int64_t>(summen[UTF82])},
        {"utf83_ges ", static_cast<int64_t>(summen[UTF83])},
        {"utf84_ges ", static_cast<int64_t>(summen[UTF84])},
        {"stz  _ges ", s.steuer},
        {"tab  _ges ", static_cast<int64_t>(s.tabelle.size())},
    };

    std::vector<uint32_t> ordnung(s.tabelle.size());
    for (uint32_t i = 0; i < ordnung.size(); ++i) ordnung[i] = i;
    std::sort(ordnung.begin(), ordnung.end(), [&](uint32_t a, uint32_t b) {
        return s.tabelle[a].schluessel < s.tabelle[b].schluessel;
    });
    {
        BlockAusgabe aus(p.aus, nullptr);
        static const char hex[] = "0123456789abcdef";
        for (uint32_t i : ordnung) {
            const Eintrag& e = s.tabelle[i];
            aus.anhaengen("--------------------------\n");
            aus.zahl(static_cast<int64_t>(e.anzahl));
            aus.anhaengen(' ');
            char bytes[4];
            for (uint32_t j = 0; j < e.laenge; ++j) {
                auto b = static_cast<unsigned char>(e.schluessel >> (24 - 8 * j));
                bytes[j] = static_cast<char>(b);
                aus.anhaengen(hex[b >> 4]);
                aus.anhaengen(hex[b & 15]);
            }
            aus.anhaengen(' ');
            aus.anhaengen(bytes, e.laenge);
            aus.anhaengen('\n');
            for (uint32_t j = 0; j < e.beispiel_anz; ++j) {
                aus.zahl(s.beispiel_nr[e.beispiel[j]]);
                aus.anhaengen(' ');
                aus.anhaengen(s.beispiel_zeilen[e.beispiel[j]]);
            }
        }
        if (!aus.abschluss())
            return meldung(p.protokoll, "src\\utfsta", 49, " Schreibfehler Ausgabe\n");
    }

    // The totals only once the table is safely written: a failed run has no summary.
    char text[64];
    for (const auto& z : zeilen) {
        std::snprintf(text, sizeof text, "%s%10" PRId64 "\n", z.label, z.wert);
        *p.protokoll << text;
    }
    long verbrauch = static_cast<long>(std::difftime(std::time(nullptr), start));
    std::snprintf(text, sizeof text, "Verbrauch %ld:%2ld Minuten\n", verbrauch / 60,
                  verbrauch % 60);
    *p.protokoll << text;
    return 0;
} catch (...) {
    return speicher_meldung(p.protokoll, "src\\utfsta", 50, " malloc fehler\n");
}

void utfsta_reset_prozess_werte() {
    Stand& s = stand();
    s.tabelle.clear();
    std::fill(std::begin(s.einzel), std::end(s.einzel), -1);
    s.mehrbyte.clear();
    s.beispiel_zeilen.clear();
    s.beispiel_nr.clear();
    s.zeilen = s.laengste = s.zeichen = s.steuer = 0;
}
