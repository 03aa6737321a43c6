// The pedigree ("src/osra"): reading a pedigree file in one pass, linking
// parents through a name index, generations in topological order (which also
// finds ancestry cycles), and relationship coefficients evaluated without
// recursion, remembered per pedigree.
#include "osra/stammbaum.h"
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
}

std::string_view Stammbaum::feld(size_t i, int k) const {
    const Person& p = persons[i];
    if (p.laenge[k] == 0) return std::string_view();
    uint64_t von = p.anfang;
    for (int m = 0; m < k; ++m) von += p.laenge[m] + 1u;
    return std::string_view(bytes.data() + von, p.laenge[k]);
}

int32_t Stammbaum::load_file(const std::string& dateiname) {
    leeren();
    if (std::memchr(dateiname.data(), 0, dateiname.size())) return 1;
    FILE* f = std::fopen(dateiname.c_str(), "rbe");
    if (!f) return 1;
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
    if (fseeko(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return 1;
    }
    int32_t status = 1;
    try {
        status = lesen(f);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    std::fclose(f);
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
    char puffer[1 << 16];
    bool cr = false;
    size_t n;
    while ((n = std::fread(puffer, 1, sizeof puffer, f)) > 0) {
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
    const bool gelesen = !std::ferror(f);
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

void Stammbaum::neue_frage() {
    if (frage.empty()) frage.resize(frage_anfang);
    for (uint32_t i : frage_belegt) frage[i].schluessel = 0;
    frage_belegt.clear();
    if (vorrat.empty()) {
        size_t slots = vorrat_min;
        while (slots < vorrat_max && slots < 4 * static_cast<size_t>(anzahl)) slots <<= 1;
        vorrat.resize(slots);
    }
}

// The coefficient of x and y when it needs no further step: a missing
// parent, a person with itself, two persons without parents, two families,
// or a pair met before.
bool Stammbaum::bekannt(int32_t x, int32_t y, Koeff& k) const {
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
    const uint64_t s = paar(x, y);
    const size_t h = streu(s);
    const size_t maske = frage.size() - 1;
    for (size_t i = h & maske; frage[i].schluessel != 0; i = (i + 1) & maske) {
        if (frage[i].schluessel == s) {
            k = frage[i].wert;
            return true;
        }
    }
    const VorratSlot& v = vorrat[h & (vorrat.size() - 1)];
    if (v.schluessel == s) {
        k = koeff(v.wert & ((uint64_t(1) << 57) - 1), uint8_t(v.wert >> 57));
        return true;
    }
    return false;
}

void Stammbaum::merken(int32_t x, int32_t y, const Koeff& k) {
    if ((frage_belegt.size() + 1) * 2 > frage.size()) {
        std::vector<FrageSlot> alt(frage.size() * 2);
        alt.swap(frage);
        frage_belegt.clear();
        const size_t maske = frage.size() - 1;
        for (const FrageSlot& z : alt) {
            if (z.schluessel == 0) continue;
            size_t i = streu(z.schluessel) & maske;
            while (frage[i].schluessel != 0) i = (i + 1) & maske;
            frage[i] = z;
            frage_belegt.push_back(static_cast<uint32_t>(i));
        }
    }
    const uint64_t s = paar(x, y);
    const size_t h = streu(s);
    const size_t maske = frage.size() - 1;
    size_t i = h & maske;
    while (frage[i].schluessel != 0 && frage[i].schluessel != s) i = (i + 1) & maske;
    if (frage[i].schluessel == 0) frage_belegt.push_back(static_cast<uint32_t>(i));
    frage[i].schluessel = s;
    frage[i].wert = k;
    if (k.e <= 56) vorrat[h & (vorrat.size() - 1)] = {s, (uint64_t(k.e) << 57) | k.lo};
}

int32_t relationship(Stammbaum& s, int64_t i, int64_t j, Bruch& ergebnis) {
    if (i < 0 || j < 0 || i >= s.anzahl || j >= s.anzahl) {
        ergebnis = Bruch(-1, 1);
        return 0;
    }
    s.neue_frage();
    const int32_t p = s.platz_von[static_cast<size_t>(i)];
    const int32_t q = s.platz_von[static_cast<size_t>(j)];
    // r(x, y) = (r(x, mother(y)) + r(x, father(y))) / 2 with y the later
    // born, on a stack of open pairs instead of the machine stack, so a
    // pedigree of many generations cannot exhaust it. Each step lowers the
    // generation of one of the two, so the walk ends; a finished pair hands
    // its value straight to the pair below it.
    Koeff k;
    if (!s.bekannt(p, q, k)) {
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
    if (k.e > 62) return 1;
    ergebnis = Bruch(static_cast<int64_t>(k.lo), int64_t(1) << k.e);
    return 0;
}

Stammbaum* stammbaum_von(const Var& v) {
    if (v.typ != V_VEKO || !v.obj || v.obj_typ != VEKOHANDLE) return nullptr;
    return static_cast<Stammbaum*>(static_cast<Handle*>(v.obj.get()));
}
