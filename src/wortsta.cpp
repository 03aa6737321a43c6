// WORTSTA gathers the distinct words of the input in a hash table and sorts
// only those, in memory; WORTVGL walks both files word by word and resynchronises after
// a difference like the line comparison.
#include "modulschema.h"
#include "wortsta.h"

#include "blockausgabe.h"
#include "meldung.h"
#include "quelle.h"
#include "speicherwache.h"
#include "vergleich.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// The letters of Windows-1252.
struct Buchstaben {
    bool ist[256] = {};
    Buchstaben() {
        auto von_bis = [&](int a, int b) {
            for (int c = a; c <= b; ++c) ist[c] = true;
        };
        von_bis(0x41, 0x5A);
        von_bis(0x61, 0x7A);
        for (int c : {0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F}) ist[c] = true;
        von_bis(0xC0, 0xD6);
        von_bis(0xD8, 0xF6);
        von_bis(0xF8, 0xFF);
    }
};

bool trenner(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool wort_lesen(FILE* f, VglEintrag& e) {
    wortvgl_get_wort(f, e.text, e.zeilenende);
    return !e.text.empty();
}

// WORTVGL's HTML: the words of one side at a difference form one group in
// its colour, red for the input and blue for the second file.
struct WortSicht {
    static constexpr bool rest_zur_seite = true;
    BlockAusgabe& aus;
    bool offen = false;

    void gleich(const VglEintrag& e) {
        aus.anhaengen(e.text);
        aus.anhaengen(e.zeilenende ? "</br>\n" : " ");
    }
    void nur_a(const VglEintrag& e) { wort(e, "red"); }
    void nur_b(const VglEintrag& e) { wort(e, "blue"); }
    void zu() {
        if (offen) aus.anhaengen("}</font>");
        offen = false;
    }

private:
    void wort(const VglEintrag& e, const char* farbe) {
        if (!offen) {
            aus.anhaengen("<font color='");
            aus.anhaengen(farbe);
            aus.anhaengen("'>{");
            offen = true;
        }
        aus.anhaengen(e.text);
        aus.anhaengen(' ');
    }
};

// The distinct words with their counts: the words lie one after another in
// one text, an open-addressing table finds them by hash. No allocation per
// word, and the listing sorts small records instead of chasing pointers.
class WortTabelle {
public:
    WortTabelle() : plaetze(1 << 16) {}

    void zaehlen(std::string_view wort) {
        uint64_t h = streuwert(wort);
        size_t maske = plaetze.size() - 1;
        for (size_t i = h & maske;; i = (i + 1) & maske) {
            Platz& pl = plaetze[i];
            if (!pl.index) {
                pl.index = static_cast<uint32_t>(worte.size() + 1);
                pl.streu = static_cast<uint32_t>(h >> 32);
                worte.push_back({text.size(), static_cast<uint32_t>(wort.size()), 1});
                text.append(wort);
                if (worte.size() * 2 > plaetze.size()) wachsen();
                return;
            }
            if (pl.streu != static_cast<uint32_t>(h >> 32)) continue;
            Wort& w = worte[pl.index - 1];
            if (w.laenge == wort.size() && text.compare(w.start, w.laenge, wort) == 0) {
                ++w.anzahl;
                return;
            }
        }
    }

    size_t size() const { return worte.size(); }

    // Calls f(word, count) for every word in byte order.
    template <class F> void sortiert(F&& f) const {
        struct Wortschluessel {
            uint64_t anfang; // the first eight bytes, big-endian: number order is byte order
            uint32_t index;
        };
        std::vector<Wortschluessel> s(worte.size());
        for (size_t i = 0; i < worte.size(); ++i) {
            uint64_t a = 0;
            std::string_view w = wort(i);
            for (size_t k = 0; k < 8; ++k)
                a = (a << 8) | (k < w.size() ? static_cast<unsigned char>(w[k]) : 0);
            s[i] = {a, static_cast<uint32_t>(i)};
        }
        // Words hold no NUL byte, so equal first eight bytes of two distinct
        // words mean both are longer than eight.
        std::sort(s.begin(), s.end(), [&](const Wortschluessel& a, const Wortschluessel& b) {
            if (a.anfang != b.anfang) return a.anfang < b.anfang;
            return wort(a.index).substr(8) < wort(b.index).substr(8);
        });
        for (const Wortschluessel& e : s) f(wort(e.index), worte[e.index].anzahl);
    }

private:
    struct Wort {
        size_t start;
        uint32_t laenge;
        int64_t anzahl;
    };
    struct Platz {
        uint32_t index = 0; // word index + 1; 0 free
        uint32_t streu = 0; // upper half of the hash, to skip most comparisons
    };

    std::string_view wort(size_t i) const {
        return std::string_view(text).substr(worte[i].start, worte[i].laenge);
    }

    static uint64_t streuwert(std::string_view w) {
        uint64_t h = 1469598103934665603ull; // FNV-1a, then a final mix
        for (unsigned char c : w) h = (h ^ c) * 1099511628211ull;
        h ^= h >> 29;
        h *= 0xbf58476d1ce4e5b9ull;
        return h ^ (h >> 32);
    }

    void wachsen() {
        std::vector<Platz> alt(plaetze.size() * 2);
        alt.swap(plaetze);
        size_t maske = plaetze.size() - 1;
        for (const Platz& pl : alt) {
            if (!pl.index) continue;
            size_t i = streuwert(wort(pl.index - 1)) & maske;
            while (plaetze[i].index) i = (i + 1) & maske;
            plaetze[i] = pl;
        }
    }

    std::string text;
    std::vector<Wort> worte;
    std::vector<Platz> plaetze;
};

} // namespace

void wortvgl_get_wort(FILE* f, std::string& wort, bool& zeilenende) {
    wort.clear();
    zeilenende = false;
    int c;
    while ((c = getc_unlocked(f)) != EOF && trenner(c)) {
    }
    while (c != EOF && !trenner(c)) {
        wort.push_back(static_cast<char>(c));
        c = getc_unlocked(f);
    }
    while (c == ' ' || c == '\t') c = getc_unlocked(f);
    zeilenende = c == EOF || c == '\n' || c == '\r';
    if (c != EOF) ungetc(c, f);
}

int wortsta(Parameter& p) try {
    const Modulschema schema(p);
    if (!p.ein || !p.aus)
        return meldung(p.protokoll, "src\\wortsta", 75, " keine Ein-/Ausgabe Dateien\n");
    static const Buchstaben buchstabe;
    WortTabelle tabelle;
    int64_t worte = 0;
    std::string wort;
    Quelle ein(p.ein);
    auto wort_fertig = [&] {
        if (wort.empty()) return;
        tabelle.zaehlen(wort);
        ++worte;
        wort.clear();
    };
    while (ein.mehr()) {
        const unsigned char* q = reinterpret_cast<const unsigned char*>(ein.daten());
        const unsigned char* ende = reinterpret_cast<const unsigned char*>(ein.datenende());
        while (q < ende) {
            const unsigned char* a = q;
            while (q < ende && buchstabe.ist[*q]) ++q;
            wort.append(reinterpret_cast<const char*>(a), static_cast<size_t>(q - a));
            if (q < ende) {
                wort_fertig();
                ++q;
            }
        }
    }
    if (ein.fehler()) return meldung(p.protokoll, "src\\wortsta", 77, " Lesefehler Eingabe\n");
    wort_fertig();

    {
        BlockAusgabe aus(p.aus, nullptr);
        tabelle.sortiert([&](std::string_view w, int64_t n) {
            aus.zahl(n, 3);
            aus.anhaengen(' ');
            aus.anhaengen(w);
            aus.anhaengen('\n');
        });
        if (!aus.abschluss())
            return meldung(p.protokoll, "src\\wortsta", 79, " Schreibfehler Ausgabe\n");
    }
    char text[96];
    std::snprintf(text, sizeof text, "%8lld Worte eingelesen\n%8lld verschiedene Worte\n",
                  static_cast<long long>(worte), static_cast<long long>(tabelle.size()));
    *p.protokoll << text;
    return 0;
} catch (...) {
    return speicher_meldung(p.protokoll, "src\\wortsta", 85, " malloc fehler\n");
}

int wortvgl(Parameter& p) try {
    const Modulschema schema(p);
    EigeneDatei zweite_datei = vgl_zweite_datei(p);
    if (!zweite_datei) return 1;
    FILE* zweite = zweite_datei.get();

    int status = 0, io = 0;
    int64_t gleich = 0;
    {
        BlockAusgabe aus(p.aus, p.aus_stream);
        FILE* ein = p.ein;
        // Both files end for the comparison with the output's first failed
        // write: what came after could not be shown.
        VglQuelle qa([ein, &aus](VglEintrag& e) { return aus.gut() && wort_lesen(ein, e); });
        VglQuelle qb([zweite, &aus](VglEintrag& e) { return aus.gut() && wort_lesen(zweite, e); });
        WortSicht sicht{aus};
        if (!vergleichen(qa, qb, sicht, gleich)) {
            *p.protokoll << "kein sync\n";
            status = 1;
        }
        if (std::ferror(ein) || std::ferror(zweite))
            io = meldung(p.protokoll, "src\\wortsta", 81, " Lesefehler Eingabe\n");
        else if (!aus.abschluss())
            io = meldung(p.protokoll, "src\\wortsta", 83, " Schreibfehler Ausgabe\n");
    }
    zweite_datei.reset();
    if (io) return io;
    *p.protokoll << "gleiche_anz " << gleich << "\n";
    return status;
} catch (...) {
    return speicher_meldung(p.protokoll, "src\\wortsta", 87, " malloc fehler\n");
}
