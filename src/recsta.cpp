// KATSTA and RECSTA: one pass each through the lines of the input file.
// KATSTA finds a category by hashing its four bytes and puts the table in
// order only for the listing; RECSTA compares each key with the one before,
// so it streams and holds only the current run.
#include "modulschema.h"
#include "recsta.h"

#include "blockausgabe.h"
#include "meldung.h"
#include "quelle.h"
#include "speicherwache.h"
#include "up.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

const char* const LABEL = "src\\recsta";

// Count display of RECSTA; set by "anz=", kept for later runs.
int32_t anz = 1;

// ---- KATSTA

struct Kategorie {
    uint32_t schluessel;
    int64_t anzahl;
    std::string text; // the first line of the category, at most 70 bytes
};

// The first four bytes as strncmp sees them: nothing after a NUL or after
// the end of the line counts, so a short line compares with its "\n" and end.
uint32_t kat_schluessel(const std::string& zeile) {
    uint32_t k = 0;
    bool aus = false;
    for (size_t i = 0; i < 4; ++i) {
        unsigned char b = (!aus && i < zeile.size()) ? static_cast<unsigned char>(zeile[i]) : 0;
        if (b == 0) aus = true;
        k = (k << 8) | b;
    }
    return k;
}

class KatTabelle {
public:
    // Index of the category of schluessel; a new one is made from zeile.
    size_t kat_suche(uint32_t schluessel, const std::string& zeile) {
        if (letzter < tabelle.size() && tabelle[letzter].schluessel == schluessel) return letzter;
        auto [it, neu] = index.try_emplace(schluessel, tabelle.size());
        if (neu) tabelle.push_back({schluessel, 0, zeile.substr(0, 70)});
        return letzter = it->second;
    }
    std::vector<Kategorie> tabelle;

private:
    std::unordered_map<uint32_t, size_t> index;
    size_t letzter = 0;
};

// ---- RECSTA

struct Zaehlfeld {
    unsigned char trenner = 0; // 0: no separator
    int32_t spalte = 0;        // field or byte number, from 0
    int32_t laenge = 0;        // 0: no limit
    bool i = false, z = false; // accepted, without effect
};

int sortfeld_fehler(std::ostream& log, long nr, const char* rest) {
    meldung(log, LABEL, nr, "fehler in sortfeld\n");
    log << rest << "\n";
    return 0;
}

// sortfeld -> { " " | "," | "t=" trenner | "s=" N | "l=" N | "i" | "z" | "anz=" N }
// trenner  -> byte | "\" hex hex | "\t" | "\s" | "\" byte
int get_sortfeld(const char* text, Zaehlfeld& f, std::ostream& log) {
    f = Zaehlfeld();
    const char* p = text;
    while (*p) {
        if (*p == ' ' || *p == ',') {
            ++p;
        } else if (p[0] == 't' && p[1] == '=') {
            p += 2;
            if (!*p) return 1;
            if (*p != '\\') {
                f.trenner = static_cast<unsigned char>(*p++);
                continue;
            }
            ++p;
            if (!*p) return sortfeld_fehler(log, 378, p);
            if (ist_hex(p[0]) && ist_hex(p[1])) {
                f.trenner = static_cast<unsigned char>(hex_wert(p[0]) * 16 + hex_wert(p[1]));
                p += 2;
            } else {
                f.trenner = static_cast<unsigned char>(*p == 't' ? '\t' : *p == 's' ? ' ' : *p);
                ++p;
            }
        } else if (p[0] == 's' && p[1] == '=') {
            p += 2;
            if (!*p) return sortfeld_fehler(log, 399, p);
            f.spalte = static_cast<int32_t>(ziffern_lesen(p, INT32_MAX)) - 1;
        } else if (p[0] == 'l' && p[1] == '=') {
            p += 2;
            if (!*p) return sortfeld_fehler(log, 407, p);
            f.laenge = static_cast<int32_t>(ziffern_lesen(p, INT32_MAX));
        } else if (*p == 'i') {
            f.i = true;
            ++p;
        } else if (*p == 'z') {
            f.z = true;
            ++p;
        } else if (std::string_view(p).substr(0, 4) == "anz=") {
            p += 4;
            anz = static_cast<int32_t>(ziffern_lesen(p, INT32_MAX));
        } else {
            return sortfeld_fehler(log, 426, p);
        }
    }
    return 1;
}

// The key of one line; the last field keeps the line's "\n".
std::string_view feld_aus_zeile(std::string_view zeile, const Zaehlfeld& f) {
    std::string_view key;
    if (f.trenner) {
        char t = static_cast<char>(f.trenner);
        size_t pos = 0;
        for (int32_t k = 0; k < f.spalte; ++k) {
            size_t s = zeile.find(t, pos);
            if (s == std::string_view::npos) return {};
            pos = s + 1;
        }
        size_t s = zeile.find(t, pos);
        key = zeile.substr(pos, s == std::string_view::npos ? std::string_view::npos : s - pos);
    } else {
        size_t start = static_cast<size_t>(std::max<int32_t>(f.spalte, 0));
        key = zeile.substr(std::min(start, zeile.size()));
    }
    if (f.laenge > 0 && key.size() > static_cast<size_t>(f.laenge)) key = key.substr(0, f.laenge);
    return key;
}

void lauf_schreiben(BlockAusgabe& aus, std::string_view key, int64_t laenge) {
    if (anz) {
        aus.zahl(laenge, 6);
        aus.anhaengen(": ");
    }
    aus.anhaengen(key);
    aus.anhaengen('\n');
}

} // namespace

int katsta(Parameter& p) try {
    const Modulschema schema(p);
    if (!p.ein || !p.aus) return meldung(p.protokoll, LABEL, 134, " keine Ein-/Ausgabe Dateien\n");
    KatTabelle kat;
    std::string zeile;
    int64_t gelesen = 0;
    Quelle ein(p.ein);
    int32_t r;
    while ((r = ein.zeile(zeile)) == Quelle::GELESEN) {
        ++kat.tabelle[kat.kat_suche(kat_schluessel(zeile), zeile)].anzahl;
        ++gelesen;
    }
    if (r == Quelle::FEHLER) return meldung(p.protokoll, LABEL, 136, " Lesefehler Eingabe\n");
    std::vector<Kategorie>& t = kat.tabelle;
    std::sort(t.begin(), t.end(),
              [](const Kategorie& a, const Kategorie& b) { return a.schluessel < b.schluessel; });
    {
        BlockAusgabe aus(p.aus, nullptr);
        for (const Kategorie& k : t) {
            aus.zahl(k.anzahl, 9);
            aus.anhaengen(": ");
            aus.anhaengen(k.text);
            aus.anhaengen('\n');
        }
        if (!aus.abschluss()) return meldung(p.protokoll, LABEL, 138, " Schreibfehler Ausgabe\n");
    }
    *p.protokoll << "recin_anz = " << gelesen << "\nkat_anz   = " << t.size() << "\n";
    return 0;
} catch (...) {
    return speicher_meldung(p.protokoll, LABEL, 173, " malloc fehler\n");
}

int recsta(Parameter& p) try {
    const Modulschema schema(p);
    if (!p.ein || !p.aus) return meldung(p.protokoll, LABEL, 167, " keine Ein-/Ausgabe Dateien\n");
    Zaehlfeld f;
    if (!get_sortfeld(p.steuerstring, f, *p.protokoll)) return 1;

    int64_t recin = 0, recout = 0;
    {
        BlockAusgabe aus(p.aus, nullptr);
        std::string zeile, vorher;
        int64_t lauf = 0; // length of the run of vorher; 0 before the first line
        Quelle ein(p.ein);
        ein.an_ausgabe_binden(aus);
        int32_t r;
        while ((r = ein.zeile(zeile)) == Quelle::GELESEN) {
            ++recin;
            std::string_view key = feld_aus_zeile(zeile, f);
            if (lauf && key == vorher) {
                ++lauf;
                continue;
            }
            if (lauf) {
                lauf_schreiben(aus, vorher, lauf);
                ++recout;
            }
            vorher.assign(key);
            lauf = 1;
        }
        if (r == Quelle::FEHLER) return meldung(p.protokoll, LABEL, 169, " Lesefehler Eingabe\n");
        if (lauf) {
            lauf_schreiben(aus, vorher, lauf);
            ++recout;
        }
        if (!aus.abschluss()) return meldung(p.protokoll, LABEL, 171, " Schreibfehler Ausgabe\n");
    }
    *p.protokoll << recin << " recin  eingelesen\n" << recout << " recout ausgegeben\n";
    return 0;
} catch (...) {
    return speicher_meldung(p.protokoll, LABEL, 140, " malloc fehler\n");
}

void recsta_reset_prozess_werte() {
    anz = 1;
}
