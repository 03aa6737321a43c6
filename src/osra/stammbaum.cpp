// The pedigree ("src/osra"): reading a pedigree file in one pass, linking
// parents through a name index, generations in topological order (which also
// finds ancestry cycles), and relationship coefficients: level by level where
// every parent is one generation before its child, otherwise pair by pair
// without recursion, remembered per pedigree.
#include "osra/stammbaum.h"
#include "eigene_datei.h"
#include "platform/dateisystem.h"
#include "platform/speicher.h"
#include "quelle.h"
#include "speicherwache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <numeric>
#include <stdexcept>

namespace {

using u128 = unsigned __int128;
using Koeff = Stammbaum::Koeff;

constexpr uint8_t zu_fein = 255;
constexpr size_t frage_anfang = 1 << 12;
// A table grown beyond this is given back when its question is done.
constexpr size_t frage_behalten = size_t(1) << 16;
// Packed coefficients: z in the low 57 bits, e above. e = 127 is never a
// coefficient's: with z = 0 it stands for one too fine for 128 bits, with
// z = 1 for one kept in the table of fine pairs.
constexpr uint64_t z_maske = (uint64_t(1) << 57) - 1;
constexpr uint64_t gepackt_zu_fein = uint64_t(127) << 57;
constexpr uint64_t gepackt_fein = gepackt_zu_fein | 1;

bool packbar(const Stammbaum::Koeff& k) {
    return k.e <= 126 && k.hi == 0 && k.lo <= z_maske;
}
// The table of earlier pairs: about four slots a person, within bounds
// that keep it near the processor's caches.
constexpr size_t vorrat_min = size_t(1) << 12;
constexpr size_t vorrat_max = size_t(1) << 16;

u128 zahl(const Koeff& k) {
    return (u128(k.hi) << 64) | k.lo;
}

Koeff koeff(u128 z, uint8_t e) {
    Koeff k;
    k.lo = static_cast<uint64_t>(z);
    k.hi = static_cast<uint64_t>(z >> 64);
    k.e = e;
    return k;
}

// 0 and the fraction, or 1 when it is finer than 64 bits hold.
int32_t koeff_bruch(const Stammbaum::Koeff& k, Bruch& ergebnis) {
    if (k.e > 62) return 1;
    ergebnis = Bruch(static_cast<int64_t>(k.lo), int64_t(1) << k.e);
    return 0;
}

int nullbits(u128 z) {
    uint64_t lo = static_cast<uint64_t>(z);
    if (lo) return __builtin_ctzll(lo);
    return 64 + __builtin_ctzll(static_cast<uint64_t>(z >> 64));
}

// (a + b) / 2, reduced. Every coefficient lies in [0, 1], so z <= 2^e and
// the sum of two never needs more than 128 bits while e stays below 127.
Koeff halbe_summe(const Koeff& a, const Koeff& b) {
    if (a.e == zu_fein || b.e == zu_fein) return koeff(0, zu_fein);
    const uint8_t gross = a.e > b.e ? a.e : b.e;
    u128 s = (zahl(a) << (gross - a.e)) + (zahl(b) << (gross - b.e));
    if (s == 0) return koeff(0, 0);
    int e = gross + 1;
    int weg = nullbits(s);
    if (weg > e) weg = e;
    s >>= weg;
    e -= weg;
    if (e > 126) return koeff(0, zu_fein);
    return koeff(s, static_cast<uint8_t>(e));
}

uint64_t paar(int32_t x, int32_t y) {
    if (x > y) std::swap(x, y);
    // +1 keeps 0 free for an empty slot.
    return ((uint64_t(uint32_t(x)) << 32) | uint32_t(y)) + 1;
}

size_t streu(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<size_t>(k);
}

int32_t finde(std::vector<int32_t>& f, int32_t i) {
    while (f[static_cast<size_t>(i)] != i) {
        f[static_cast<size_t>(i)] = f[static_cast<size_t>(f[static_cast<size_t>(i)])];
        i = f[static_cast<size_t>(i)];
    }
    return i;
}

void vereine(std::vector<int32_t>& f, int32_t a, int32_t b) {
    if (b < 0) return;
    a = finde(f, a);
    b = finde(f, b);
    if (a != b) f[static_cast<size_t>(a)] = b;
}

} // namespace

void Stammbaum::leeren() {
    anzahl = 0;
    knoten.clear();
    platz_von.clear();
    datei_von.clear();
    persons.clear();
    bytes.clear();
    namen.clear();
    vorrat.clear();
    frage.clear();
    fein.clear();
    marke.clear();
    ahnen.clear();
    belegt_liste.clear();
    frage_belegt = fein_belegt = 0;
}

std::string_view Stammbaum::feld(size_t i, int k) const {
    const Person& p = persons[i];
    if (p.laenge[k] == 0) return std::string_view();
    uint64_t von = p.anfang;
    for (int m = 0; m < k; ++m) von += p.laenge[m] + 1u;
    return std::string_view(bytes.data() + von, p.laenge[k]);
}

int32_t Stammbaum::load_file(const std::string& dateiname) {
    if (std::memchr(dateiname.data(), 0, dateiname.size())) {
        leeren();
        return 1;
    }
    return laden(EigeneDatei(zum_lesen_oeffnen(dateiname, false)));
}

int32_t Stammbaum::laden(EigeneDatei datei) {
    leeren();
    if (!datei) return 1;
    FILE* f = datei.get();
    // Sized once: the fields take no more than the file. (A directory opens
    // too and reports any size; its first read fails.)
    if (fseeko(f, 0, SEEK_END) == 0) {
        const off_t groesse = ftello(f);
        // Only a hint, and the file is open: without the memory for it the
        // tables grow as they go.
        auto vorab = [&] {
            bytes.reserve(static_cast<size_t>(std::min<off_t>(groesse, 1 << 26)));
            persons.reserve(static_cast<size_t>(std::min<off_t>(groesse / 16 + 16, 1 << 20)));
        };
        if (groesse > 0) speicher_reicht(vorab);
    }
    if (fseeko(f, 0, SEEK_SET) != 0) return 1;
    int32_t status = 1;
    try {
        status = lesen(f);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    datei.reset();
    if (status != 0) leeren();
    return status;
}

int32_t Stammbaum::lesen(FILE* f) {

    // Every line is a person, in pieces of at most 255 bytes as a line reader
    // with a 256-byte buffer hands them out. Only a line feed at a piece's
    // end is cut, and a carriage return before it is dropped, as a reader in
    // text mode would.
    size_t stueck = 0; // where the current piece begins in the store
    auto stueck_fertig = [&]() {
        if (bytes.size() > stueck && bytes.back() == '\n') bytes.pop_back();
        Person p;
        p.anfang = stueck;
        const char* b = bytes.data() + stueck;
        const size_t n = bytes.size() - stueck;
        for (size_t k = 0, pos = 0; k < 3; ++k) {
            const void* tab = std::memchr(b + pos, '\t', n - pos);
            const size_t ende = tab ? static_cast<size_t>(static_cast<const char*>(tab) - b) : n;
            p.laenge[k] = static_cast<uint8_t>(ende - pos);
            if (!tab) break;
            pos = ende + 1;
        }
        persons.push_back(p);
        stueck = bytes.size();
    };
    auto byte = [&](char c) {
        bytes.push_back(c);
        if (c == '\n' || bytes.size() - stueck == 255) stueck_fertig();
    };
    Quelle ein(f, size_t(1) << 16);
    bool cr = false;
    while (ein.mehr()) {
        const char* puffer = ein.daten();
        const size_t n = static_cast<size_t>(ein.datenende() - puffer);
        const char* cr_zeiger = static_cast<const char*>(std::memchr(puffer, '\r', n));
        size_t naechstes_cr = cr_zeiger ? static_cast<size_t>(cr_zeiger - puffer) : n;
        size_t k = 0;
        while (k < n) {
            if (cr) {
                cr = false;
                if (puffer[k] != '\n') byte('\r');
            }
            if (k == naechstes_cr) {
                cr = true;
                ++k;
                cr_zeiger = static_cast<const char*>(std::memchr(puffer + k, '\r', n - k));
                naechstes_cr = cr_zeiger ? static_cast<size_t>(cr_zeiger - puffer) : n;
                continue;
            }
            // Bytes up to the line feed, the carriage return, the block's end
            // or the piece's 255th byte, whichever comes first, in one go.
            const size_t bis = std::min({n, naechstes_cr, k + 255 - (bytes.size() - stueck)});
            const char* lf = static_cast<const char*>(std::memchr(puffer + k, '\n', bis - k));
            const size_t ende = lf ? static_cast<size_t>(lf - puffer) + 1 : bis;
            bytes.append(puffer + k, ende - k);
            if (lf || bytes.size() - stueck == 255) stueck_fertig();
            k = ende;
        }
    }
    const bool gelesen = !ein.fehler();
    if (cr) byte('\r');
    if (bytes.size() > stueck) stueck_fertig();
    return gelesen && persons.size() < size_t(INT32_MAX) && link() ? 0 : 1;
}

namespace {

constexpr uint64_t lage_maske = (uint64_t(1) << 48) - 1;

uint64_t namensplatz(uint64_t anfang, size_t laenge, uint64_t h) {
    return anfang | (uint64_t(laenge) << 48) | (h >> 56 << 56);
}

} // namespace

bool Stammbaum::gleicher_name(const NamenSlot& z, std::string_view name, uint64_t h) const {
    if ((z.name >> 48) != ((h >> 56 << 8) | name.size())) return false;
    return name.empty() ||
           std::memcmp(bytes.data() + (z.name & lage_maske), name.data(), name.size()) == 0;
}

int32_t Stammbaum::suche_name(std::string_view name, bool letzter) const {
    if (namen.empty()) return -1;
    const uint64_t h = std::hash<std::string_view>{}(name);
    const size_t maske = namen.size() - 1;
    for (size_t i = static_cast<size_t>(h) & maske;; i = (i + 1) & maske) {
        const NamenSlot& z = namen[i];
        if (z.erster < 0) return -1;
        if (gleicher_name(z, name, h)) return letzter ? z.letzter : z.erster;
    }
}

bool Stammbaum::link() {
    anzahl = static_cast<int32_t>(persons.size());
    const size_t n = persons.size();
    size_t slots = 16;
    while (slots < 2 * n) slots <<= 1;
    namen.assign(slots, NamenSlot());
    for (size_t i = 0; i < n; ++i) {
        const std::string_view name = feld(i, 0);
        const uint64_t h = std::hash<std::string_view>{}(name);
        for (size_t s = static_cast<size_t>(h) & (slots - 1);; s = (s + 1) & (slots - 1)) {
            NamenSlot& z = namen[s];
            if (z.erster < 0) {
                z.name = namensplatz(persons[i].anfang, name.size(), h);
                z.erster = z.letzter = static_cast<int32_t>(i);
                break;
            }
            if (gleicher_name(z, name, h)) {
                z.letzter = static_cast<int32_t>(i);
                break;
            }
        }
    }
    // An empty field names nobody: an empty name would match every empty
    // field and make persons their own parents. Parents are the last line of
    // their name.
    std::vector<PersonLink>& links = knoten; // in file order until the end
    links.assign(n, PersonLink());
    for (size_t i = 0; i < n; ++i) {
        PersonLink& l = links[i];
        const std::string_view v = feld(i, 1), m = feld(i, 2);
        l.father = v.empty() ? -1 : suche_name(v, true);
        l.mother = m.empty() ? -1 : suche_name(m, true);
    }

    // Generations parents first: a person is taken once all known parents
    // are; whoever is left over is among their own ancestors.
    std::vector<int32_t> offen(n, 0), beginn(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        for (int32_t e : {links[i].father, links[i].mother}) {
            if (e < 0) continue;
            ++offen[i];
            ++beginn[static_cast<size_t>(e) + 1];
        }
    }
    std::partial_sum(beginn.begin(), beginn.end(), beginn.begin());
    std::vector<int32_t> kinder(static_cast<size_t>(beginn[n]));
    {
        std::vector<int32_t> platz(beginn.begin(), beginn.end() - 1);
        for (size_t i = 0; i < n; ++i)
            for (int32_t e : {links[i].father, links[i].mother})
                if (e >= 0)
                    kinder[static_cast<size_t>(platz[static_cast<size_t>(e)]++)] =
                        static_cast<int32_t>(i);
    }
    std::vector<int32_t> reihe;
    reihe.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (offen[i] == 0) reihe.push_back(static_cast<int32_t>(i));
    for (size_t k = 0; k < reihe.size(); ++k) {
        const size_t p = static_cast<size_t>(reihe[k]);
        for (int32_t b = beginn[p]; b < beginn[p + 1]; ++b) {
            const size_t c = static_cast<size_t>(kinder[static_cast<size_t>(b)]);
            if (--offen[c] != 0) continue;
            PersonLink& l = links[c];
            // With one parent known, the generation follows that parent.
            int32_t g = 0;
            if (l.father >= 0) g = links[static_cast<size_t>(l.father)].generation;
            if (l.mother >= 0 && links[static_cast<size_t>(l.mother)].generation > g)
                g = links[static_cast<size_t>(l.mother)].generation;
            l.generation = g + 1;
            reihe.push_back(static_cast<int32_t>(c));
        }
    }
    if (reihe.size() != n) return false;

    std::vector<int32_t>& wurzel = offen; // all 0 now, free for the union-find
    std::iota(wurzel.begin(), wurzel.end(), 0);
    for (size_t i = 0; i < n; ++i) {
        vereine(wurzel, static_cast<int32_t>(i), links[i].father);
        vereine(wurzel, static_cast<int32_t>(i), links[i].mother);
    }
    for (size_t i = 0; i < n; ++i) links[i].familie = finde(wurzel, static_cast<int32_t>(i));

    std::vector<int32_t>& naechster = beginn; // free again: places by family
    std::fill(naechster.begin(), naechster.end(), 0);
    for (const PersonLink& l : links) ++naechster[static_cast<size_t>(l.familie) + 1];
    std::partial_sum(naechster.begin(), naechster.end(), naechster.begin());
    platz_von.resize(n);
    for (size_t i = 0; i < n; ++i)
        platz_von[i] = naechster[static_cast<size_t>(links[i].familie)]++;
    datei_von.resize(n);
    for (size_t i = 0; i < n; ++i) {
        datei_von[static_cast<size_t>(platz_von[i])] = static_cast<int32_t>(i);
        PersonLink& l = links[i];
        if (l.father >= 0) l.father = platz_von[static_cast<size_t>(l.father)];
        if (l.mother >= 0) l.mother = platz_von[static_cast<size_t>(l.mother)];
    }
    // Into family order in place, cycle by cycle of the permutation.
    std::vector<bool> fertig(n, false);
    for (size_t anfang = 0; anfang < n; ++anfang) {
        if (fertig[anfang]) continue;
        const PersonLink erster = links[anfang];
        size_t k = anfang;
        for (;;) {
            fertig[k] = true;
            const size_t von = static_cast<size_t>(datei_von[k]);
            if (von == anfang) break;
            links[k] = links[von];
            k = von;
        }
        links[k] = erster;
    }
    return true;
}

int32_t Stammbaum::index_of(std::string_view name) const {
    return suche_name(name, false);
}

std::string Stammbaum::name_of(int64_t i) const {
    if (i < 0 || i >= anzahl) return std::string();
    return std::string(feld(static_cast<size_t>(i), 0));
}

void Stammbaum::neue_frage(int32_t p, int32_t q) {
    if (frage.empty()) frage.resize(frage_anfang);
    if (vorrat.empty()) {
        size_t slots = vorrat_min;
        while (slots < vorrat_max && slots < 4 * static_cast<size_t>(anzahl)) slots <<= 1;
        vorrat.resize(slots);
    }
    if (marke.size() != static_cast<size_t>(anzahl)) marke.assign(static_cast<size_t>(anzahl), 0);
    // The two ancestries, each person counted as its own.
    auto markieren = [&](int32_t start, uint8_t bit) {
        arbeit.clear();
        auto nimm = [&](int32_t x) {
            if (x < 0 || (marke[static_cast<size_t>(x)] & bit)) return;
            if (marke[static_cast<size_t>(x)] == 0) ahnen.push_back(x);
            marke[static_cast<size_t>(x)] |= bit;
            arbeit.push_back(x);
        };
        nimm(start);
        while (!arbeit.empty()) {
            const PersonLink& l = knoten[static_cast<size_t>(arbeit.back())];
            arbeit.pop_back();
            nimm(l.father);
            nimm(l.mother);
        }
    };
    markieren(p, 1);
    markieren(q, 2);
    // Parents first, in the order a walk finishes them (bit 3 marks a person
    // met): a person has an ancestor of both when it is one, or when a
    // parent has one. ~x on the stack stands for x finished.
    arbeit.clear();
    arbeit.push_back(q);
    arbeit.push_back(p);
    while (!arbeit.empty()) {
        const int32_t x = arbeit.back();
        arbeit.pop_back();
        if (x < 0) {
            uint8_t& m = marke[static_cast<size_t>(~x)];
            const PersonLink& l = knoten[static_cast<size_t>(~x)];
            if ((m & 3) == 3 || (l.father >= 0 && (marke[static_cast<size_t>(l.father)] & 4)) ||
                (l.mother >= 0 && (marke[static_cast<size_t>(l.mother)] & 4)))
                m |= 4;
            continue;
        }
        if (marke[static_cast<size_t>(x)] & 8) continue;
        marke[static_cast<size_t>(x)] |= 8;
        arbeit.push_back(~x);
        const PersonLink& l = knoten[static_cast<size_t>(x)];
        for (int32_t e : {l.father, l.mother})
            if (e >= 0 && !(marke[static_cast<size_t>(e)] & 8)) arbeit.push_back(e);
    }
}

void Stammbaum::frage_fertig() {
    for (int32_t x : ahnen) marke[static_cast<size_t>(x)] = 0;
    ahnen.clear();
    if (frage.size() > frage_behalten) {
        std::vector<PaarSlot>(frage_anfang).swap(frage);
    } else if (frage_belegt * 4 <= frage.size()) {
        for (uint32_t i : belegt_liste) frage[i] = PaarSlot();
    } else {
        std::fill(frage.begin(), frage.end(), PaarSlot());
    }
    belegt_liste.clear();
    frage_belegt = 0;
    if (fein_belegt > 0) {
        std::vector<FeinSlot>().swap(fein);
        fein_belegt = 0;
    }
}

// The coefficient of x and y when it needs no further step: a missing
// parent, a person with itself, two persons without parents, two families,
// two persons that have no ancestor in common, or a pair met before.
bool Stammbaum::sofort(int32_t x, int32_t y, Koeff& k) const {
    if (x < 0 || y < 0) {
        k = koeff(0, 0);
        return true;
    }
    if (x == y) {
        k = koeff(1, 0);
        return true;
    }
    const PersonLink& a = knoten[static_cast<size_t>(x)];
    const PersonLink& b = knoten[static_cast<size_t>(y)];
    if (a.familie != b.familie || (a.father < 0 && a.mother < 0 && b.father < 0 && b.mother < 0)) {
        k = koeff(0, 0);
        return true;
    }
    return false;
}

bool Stammbaum::bekannt(int32_t x, int32_t y, Koeff& k) const {
    if (sofort(x, y, k)) return true;
    if (!(marke[static_cast<size_t>(x)] & marke[static_cast<size_t>(y)] & 4)) {
        k = koeff(0, 0);
        return true;
    }
    const uint64_t s = paar(x, y);
    const size_t h = streu(s);
    const size_t maske = frage.size() - 1;
    for (size_t i = h & maske; frage[i].schluessel != 0; i = (i + 1) & maske) {
        if (frage[i].schluessel == s) {
            const uint64_t w = frage[i].wert;
            if (w == gepackt_fein) return fein_suchen(s, k);
            k = w == gepackt_zu_fein ? koeff(0, zu_fein) : koeff(w & z_maske, uint8_t(w >> 57));
            return true;
        }
    }
    const PaarSlot& v = vorrat[h & (vorrat.size() - 1)];
    if (v.schluessel == s) {
        k = koeff(v.wert & z_maske, uint8_t(v.wert >> 57));
        return true;
    }
    return false;
}

// Doubles the table of the question's pairs, within its share of memory.
void Stammbaum::frage_wachsen() {
    const size_t neu = frage.size() * 2;
    if ((neu + frage.size()) * sizeof(PaarSlot) > physischer_speicher() / 4) throw std::bad_alloc();
    std::vector<PaarSlot> alt(neu);
    alt.swap(frage);
    belegt_liste.clear();
    const size_t maske = neu - 1;
    for (const PaarSlot& z : alt) {
        if (z.schluessel == 0) continue;
        size_t i = streu(z.schluessel) & maske;
        while (frage[i].schluessel != 0) i = (i + 1) & maske;
        frage[i] = z;
        if (frage_belegt * 4 <= neu) belegt_liste.push_back(static_cast<uint32_t>(i));
    }
}

bool Stammbaum::fein_suchen(uint64_t s, Koeff& k) const {
    const size_t maske = fein.size() - 1;
    for (size_t i = streu(s) & maske; fein[i].schluessel != 0; i = (i + 1) & maske) {
        if (fein[i].schluessel == s) {
            k = fein[i].wert;
            return true;
        }
    }
    return false; // not reached: the slot that marks a fine pair is written after it
}

void Stammbaum::fein_merken(uint64_t s, const Koeff& k) {
    if (fein.empty() || (fein_belegt + 1) * 2 > fein.size()) {
        const size_t neu = fein.empty() ? 64 : fein.size() * 2;
        if ((neu + fein.size()) * sizeof(FeinSlot) > physischer_speicher() / 4)
            throw std::bad_alloc();
        std::vector<FeinSlot> alt(neu);
        alt.swap(fein);
        for (const FeinSlot& z : alt) {
            if (z.schluessel == 0) continue;
            size_t i = streu(z.schluessel) & (neu - 1);
            while (fein[i].schluessel != 0) i = (i + 1) & (neu - 1);
            fein[i] = z;
        }
    }
    const size_t maske = fein.size() - 1;
    size_t i = streu(s) & maske;
    while (fein[i].schluessel != 0 && fein[i].schluessel != s) i = (i + 1) & maske;
    if (fein[i].schluessel == 0) ++fein_belegt;
    fein[i].schluessel = s;
    fein[i].wert = k;
}

void Stammbaum::merken(int32_t x, int32_t y, const Koeff& k) {
    // Three quarters full at most: probes stay short, and 16 bytes a slot
    // keep a pair near 21 bytes.
    if ((frage_belegt + 1) * 4 > frage.size() * 3) frage_wachsen();
    const uint64_t s = paar(x, y);
    const size_t h = streu(s);
    uint64_t w;
    if (k.e == zu_fein) {
        w = gepackt_zu_fein;
    } else if (packbar(k)) {
        w = (uint64_t(k.e) << 57) | k.lo;
    } else {
        fein_merken(s, k);
        w = gepackt_fein;
    }
    const size_t maske = frage.size() - 1;
    size_t i = h & maske;
    while (frage[i].schluessel != 0 && frage[i].schluessel != s) i = (i + 1) & maske;
    if (frage[i].schluessel == 0) {
        ++frage_belegt;
        if (frage_belegt * 4 <= frage.size()) belegt_liste.push_back(static_cast<uint32_t>(i));
    }
    frage[i].schluessel = s;
    frage[i].wert = w;
    if (k.e <= 56) vorrat[h & (vorrat.size() - 1)] = {s, w};
}

bool Stammbaum::schichten(int32_t q) {
    const size_t gq = static_cast<size_t>(knoten[static_cast<size_t>(q)].generation);
    if (stelle.size() != 2 * static_cast<size_t>(anzahl))
        stelle.assign(2 * static_cast<size_t>(anzahl), 0);
    for (int k = 0; k < 2; ++k) {
        liste[k].clear();
        anfang[k].assign(gq + 2, 0);
    }
    for (int32_t x : ahnen) {
        const PersonLink& l = knoten[static_cast<size_t>(x)];
        for (int32_t e : {l.father, l.mother})
            if (e >= 0 && knoten[static_cast<size_t>(e)].generation != l.generation - 1)
                return false;
        for (int k = 0; k < 2; ++k)
            if (marke[static_cast<size_t>(x)] & (1 << k))
                ++anfang[k][static_cast<size_t>(l.generation) + 1];
    }
    size_t paare = 0;
    for (size_t g = 0; g <= gq; ++g) paare += anfang[0][g + 1] * anfang[1][g + 1];
    if (paare < schichten_ab) return false;
    for (int k = 0; k < 2; ++k)
        for (size_t g = 0; g <= gq; ++g) anfang[k][g + 1] += anfang[k][g];
    // Sorted by generation, the ancestors fill each list level by level.
    std::sort(ahnen.begin(), ahnen.end(), [&](int32_t a, int32_t b) {
        return knoten[static_cast<size_t>(a)].generation <
               knoten[static_cast<size_t>(b)].generation;
    });
    for (int32_t x : ahnen) {
        const size_t g = static_cast<size_t>(knoten[static_cast<size_t>(x)].generation);
        for (int k = 0; k < 2; ++k) {
            if (!(marke[static_cast<size_t>(x)] & (1 << k))) continue;
            stelle[2 * static_cast<size_t>(x) + static_cast<size_t>(k)] =
                static_cast<int32_t>(liste[k].size() - anfang[k][g]);
            liste[k].push_back(x);
        }
    }
    return true;
}

// r(p, q) with gen(p) <= gen(q), the later-born side first walked down to
// p's generation, then both sides a generation at a time. Every way from
// (p, q) to a pair of one generation g halves the same number of times, so
// a level is a table of whole numbers over the pairs of that generation, the
// number of ways (times 2^-e_g). A person met on both sides ends its ways
// with 1; two founders end theirs with 0. False when the counts may not fit
// in Zahl.
template <class Zahl> bool Stammbaum::schichtweise(int32_t p, int32_t q, Koeff& k) {
    const size_t gp = static_cast<size_t>(knoten[static_cast<size_t>(p)].generation);
    const size_t gq = static_cast<size_t>(knoten[static_cast<size_t>(q)].generation);
    const size_t e_max = (gq - gp) + 2 * gp;
    if (e_max >= 8 * sizeof(Zahl) || e_max > 126) return false;
    auto n = [&](int seite, size_t g) { return anfang[seite][g + 1] - anfang[seite][g]; };
    auto person = [&](int seite, size_t g, size_t i) { return liste[seite][anfang[seite][g] + i]; };
    auto platz = [&](int seite, int32_t x) {
        return static_cast<size_t>(stelle[2 * static_cast<size_t>(x) + static_cast<size_t>(seite)]);
    };
    // Two levels and a row at a time, within the share of memory a question has.
    size_t groesste = 0;
    for (size_t g = 1; g <= gp; ++g)
        groesste = std::max(groesste, n(0, g) * n(1, g) + n(0, g - 1) * n(1, g - 1) + n(1, g - 1));
    if (groesste > physischer_speicher() / 4 / sizeof(Zahl)) throw std::bad_alloc();

    std::vector<Zahl> m(n(1, gq), 0), naechste, zeile;
    std::vector<int32_t> eltern;
    m[platz(1, q)] = 1;
    for (size_t g = gq; g > gp; --g) {
        naechste.assign(n(1, g - 1), 0);
        for (size_t j = 0; j < m.size(); ++j) {
            if (!m[j]) continue;
            const PersonLink& y = knoten[static_cast<size_t>(person(1, g, j))];
            for (int32_t e : {y.father, y.mother})
                if (e >= 0) naechste[platz(1, e)] += m[j];
        }
        m.swap(naechste);
    }
    // At its own generation p is the only one of its ancestry.
    u128 summe = 0; // in units of 2^-e_max
    for (size_t g = gp;; --g) {
        const size_t zeilen = n(0, g), spalten = n(1, g);
        Zahl gleich = 0;
        for (size_t i = 0; i < zeilen; ++i) {
            const int32_t x = person(0, g, i);
            if (!(marke[static_cast<size_t>(x)] & 2)) continue;
            Zahl& z = m[i * spalten + platz(1, x)];
            gleich += z;
            z = 0;
        }
        summe += u128(gleich) << (e_max - ((gq - gp) + 2 * (gp - g)));
        if (g == 0) break;
        const size_t spalten2 = n(1, g - 1);
        naechste.assign(n(0, g - 1) * spalten2, 0);
        zeile.resize(spalten2);
        // The parents' columns once per level, read in order for every row.
        eltern.resize(2 * spalten);
        for (size_t j = 0; j < spalten; ++j) {
            const PersonLink& y = knoten[static_cast<size_t>(person(1, g, j))];
            eltern[2 * j] = y.father < 0 ? -1 : static_cast<int32_t>(platz(1, y.father));
            eltern[2 * j + 1] = y.mother < 0 ? -1 : static_cast<int32_t>(platz(1, y.mother));
        }
        for (size_t i = 0; i < zeilen; ++i) {
            const Zahl* r = &m[i * spalten];
            bool etwas = false;
            std::fill(zeile.begin(), zeile.end(), Zahl(0));
            for (size_t j = 0; j < spalten; ++j) {
                if (!r[j]) continue;
                etwas = true;
                if (eltern[2 * j] >= 0) zeile[static_cast<size_t>(eltern[2 * j])] += r[j];
                if (eltern[2 * j + 1] >= 0) zeile[static_cast<size_t>(eltern[2 * j + 1])] += r[j];
            }
            if (!etwas) continue;
            const PersonLink& x = knoten[static_cast<size_t>(person(0, g, i))];
            for (int32_t e : {x.father, x.mother}) {
                if (e < 0) continue;
                Zahl* ziel = &naechste[platz(0, e) * spalten2];
                for (size_t j = 0; j < spalten2; ++j) ziel[j] += zeile[j];
            }
        }
        m.swap(naechste);
    }
    if (summe == 0) {
        k = koeff(0, 0);
        return true;
    }
    size_t weg = static_cast<size_t>(nullbits(summe));
    if (weg > e_max) weg = e_max;
    k = koeff(summe >> weg, static_cast<uint8_t>(e_max - weg));
    return true;
}

int32_t relationship(Stammbaum& s, int64_t i, int64_t j, Bruch& ergebnis) {
    if (i < 0 || j < 0 || i >= s.anzahl || j >= s.anzahl) {
        ergebnis = Bruch(-1, 1);
        return 0;
    }
    int32_t p = s.platz_von[static_cast<size_t>(i)];
    int32_t q = s.platz_von[static_cast<size_t>(j)];
    // The coefficient does not depend on the order; the earlier-born first.
    if (s.knoten[static_cast<size_t>(p)].generation > s.knoten[static_cast<size_t>(q)].generation)
        std::swap(p, q);
    Koeff k;
    if (s.sofort(p, q, k)) return koeff_bruch(k, ergebnis);
    // The marks and pairs of the question go on every way out.
    struct Fertig {
        Stammbaum& s;
        ~Fertig() { s.frage_fertig(); }
    } fertig{s};
    s.neue_frage(p, q);
    // r(x, y) = (r(x, mother(y)) + r(x, father(y))) / 2 with y the later
    // born, on a stack of open pairs instead of the machine stack, so a
    // pedigree of many generations cannot exhaust it. Each step lowers the
    // generation of one of the two, so the walk ends; a finished pair hands
    // its value straight to the pair below it.
    bool beantwortet = s.bekannt(p, q, k);
    if (!beantwortet && s.schichten(q))
        beantwortet = s.schichtweise<uint64_t>(p, q, k) || s.schichtweise<u128>(p, q, k);
    if (!beantwortet) {
        auto& stapel = s.stapel;
        auto oeffnen = [&](int32_t x, int32_t y) {
            if (s.knoten[static_cast<size_t>(x)].generation >
                s.knoten[static_cast<size_t>(y)].generation)
                std::swap(x, y);
            stapel.push_back({x, y, false, Koeff()});
        };
        stapel.clear();
        oeffnen(p, q);
        bool geliefert = false; // k holds the value of the pair just finished
        while (!stapel.empty()) {
            Stammbaum::Offen& o = stapel.back();
            const PersonLink& y = s.knoten[static_cast<size_t>(o.y)];
            if (!o.halb) {
                if (!geliefert && !s.bekannt(o.x, y.mother, k)) {
                    oeffnen(o.x, y.mother);
                    continue;
                }
                o.erstes = k;
                o.halb = true;
                geliefert = false;
            }
            if (!geliefert && !s.bekannt(o.x, y.father, k)) {
                oeffnen(o.x, y.father);
                continue;
            }
            k = halbe_summe(o.erstes, k);
            s.merken(o.x, o.y, k);
            stapel.pop_back();
            geliefert = true;
        }
    }
    return koeff_bruch(k, ergebnis);
}

Stammbaum* stammbaum_von(const Var& v) {
    return static_cast<Stammbaum*>(v.gehaltener_handle(V_VEKO));
}
