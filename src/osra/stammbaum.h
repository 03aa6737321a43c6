// The pedigree of the kinship words ("src/osra"): the persons of a file with
// father and mother, linked by name, and the relationship coefficient of two
// of them as an exact fraction. A pedigree belongs to the variables that
// share it and remembers the coefficients it has computed.
#pragma once

#include "eigene_datei.h"
#include "osra/bruch.h"
#include "osra/werte.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// A person: the three fields of its line (name, father, mother), which lie
// one after the other in the pedigree's byte store, each after a tab.
struct Person {
    uint64_t anfang = 0;
    uint8_t laenge[3] = {0, 0, 0};
};

// A person's links: the parents (-1 when missing), the generation, and the
// family, the part of the pedigree that parent links join (persons of two
// families have nothing in common).
struct PersonLink {
    int32_t father = -1;
    int32_t mother = -1;
    int32_t generation = 0;
    int32_t familie = 0;
};

class Stammbaum : public Handle {
public:
    // Reads one person per line (name, father, mother between tabs) and links
    // them: 0, or 1 when the file does not open or read, or when a person is
    // among their own ancestors (the pedigree is then empty).
    int32_t load_file(const std::string& dateiname);
    // The same from a file the caller opened (null: it did not open).
    int32_t laden(EigeneDatei datei);
    // Links parents by name and computes the generations; false for an
    // ancestry cycle.
    bool link();

    int32_t father_index(int32_t i) const { return nach_datei(link_von(i).father); }
    int32_t mother_index(int32_t i) const { return nach_datei(link_von(i).mother); }
    int32_t generation(int32_t i) const { return link_von(i).generation; }
    int32_t count() const { return anzahl; }
    // The first person of that name, -1 when nobody bears it.
    int32_t index_of(std::string_view name) const;
    // The name of person i, the empty text outside 0 to count - 1.
    std::string name_of(int64_t i) const;

    // A coefficient z / 2^e, e at most 126; e = 255 marks one too fine for
    // 128 bits.
    struct Koeff {
        uint64_t lo = 0, hi = 0;
        uint8_t e = 0;
    };

    // A question whose ancestries all descend generation by generation (each
    // known parent one generation before its child) and hold at least this
    // many pairs of persons of one generation is answered level by level;
    // any other walks its pairs one by one. Both ways give the recursion's
    // value; tests move the bound to compare them.
    static inline size_t schichten_ab = 4096;

private:
    friend int32_t relationship(Stammbaum& s, int64_t i, int64_t j, Bruch& ergebnis);

    int32_t anzahl = 0;
    // The links family by family, the parents as places here too, so that a
    // question touches a few neighbouring lines of memory.
    std::vector<PersonLink> knoten;
    std::vector<int32_t> platz_von; // file position -> place in knoten
    std::vector<int32_t> datei_von; // and back
    std::vector<Person> persons;
    std::string bytes; // the fields of every line, line after line
    // Name -> first and last person bearing it (open addressing).
    struct NamenSlot {
        uint64_t hash = 0;
        uint64_t name = 0;   // where the name lies in the store, its length in the top byte
        int32_t erster = -1; // -1: empty slot
        int32_t letzter = -1;
    };
    std::vector<NamenSlot> namen;

    // The pairs of the question being answered, kept whole until it is
    // done: the pair's key and its coefficient packed into 16 bytes (z in
    // the low 57 bits, e above), open addressing. The few coefficients too
    // fine for that stand in a table of their own, the slot marking them.
    // The table may grow as long as it and its successor fit a quarter of
    // the machine's memory; beyond, the question ends for want of memory.
    struct PaarSlot {
        uint64_t schluessel = 0; // 0: empty
        uint64_t wert = 0;
    };
    std::vector<PaarSlot> frage;
    size_t frage_belegt = 0;
    struct FeinSlot {
        uint64_t schluessel = 0;
        Koeff wert;
    };
    std::vector<FeinSlot> fein;
    size_t fein_belegt = 0;
    // The pairs of earlier questions, as many as fit a fixed table: a newer
    // pair overwrites an older one in its slot. Only fractions with e <= 56
    // are kept.
    std::vector<PaarSlot> vorrat;
    // Per person, for the question: in the ancestry of the first person
    // (bit 0), of the second (bit 1), and having an ancestor that both share,
    // counting each as its own (bit 2); persons without that bit have nothing
    // in common with anyone of the question. Reset through the ancestry
    // lists after each question.
    std::vector<uint8_t> marke;
    std::vector<int32_t> ahnen, arbeit;
    // Slots of frage in use, while they are few enough to clear one by one.
    std::vector<uint32_t> belegt_liste;
    // Level by level: the ancestries of each generation as lists, and each
    // person's position in its list (per place; valid for the question's
    // persons only).
    std::vector<int32_t> stelle;
    std::vector<int32_t> liste[2];
    std::vector<size_t> anfang[2];
    // A pair still being computed, with the share of its first parent.
    struct Offen {
        int32_t x, y;
        bool halb;
        Koeff erstes;
    };
    std::vector<Offen> stapel;

    // Reads the open file and links it.
    int32_t lesen(FILE* f);
    const PersonLink& link_von(int32_t i) const {
        return knoten[static_cast<size_t>(platz_von[static_cast<size_t>(i)])];
    }
    int32_t nach_datei(int32_t platz) const {
        return platz < 0 ? -1 : datei_von[static_cast<size_t>(platz)];
    }
    std::string_view feld(size_t i, int k) const;
    bool gleicher_name(const NamenSlot& z, std::string_view name, uint64_t h) const;
    int32_t suche_name(std::string_view name, bool letzter) const;
    void leeren();
    // Marks the ancestries of p and q (places) for a question; frage_fertig
    // takes the marks and the question's pairs away again.
    void neue_frage(int32_t p, int32_t q);
    void frage_fertig();
    // The coefficient when it follows from x and y alone.
    bool sofort(int32_t x, int32_t y, Koeff& k) const;
    bool bekannt(int32_t x, int32_t y, Koeff& k) const;
    void merken(int32_t x, int32_t y, const Koeff& k);
    void frage_wachsen();
    bool fein_suchen(uint64_t s, Koeff& k) const;
    // The ancestries as lists per generation, when the question is to be
    // answered level by level; false for the pairwise walk.
    bool schichten(int32_t q);
    template <class Zahl> bool schichtweise(int32_t p, int32_t q, Koeff& k);
    void fein_merken(uint64_t s, const Koeff& k);
};

// The relationship coefficient r(i, j): 1 for a person with itself, 0 for two
// persons without known parents or of different families, otherwise half the
// sum of r with the two parents of the later-born (a missing parent adds 0).
// -1/1 when i or j names no person. 0, or 1 when the exact fraction does
// not fit in 64 bits; std::bad_alloc when the pairs of the question do not
// fit the memory allowed for them.
int32_t relationship(Stammbaum& s, int64_t i, int64_t j, Bruch& ergebnis);

// The pedigree a variable holds, null when it holds none.
Stammbaum* stammbaum_von(const Var& v);
