// The one registration table of the scanner: every symbol operator and every
// word operator with its handler, subcode and binding rank. Each group file
// keeps the rows of its own words; wortliste.cpp joins them.
#pragma once

#include "osra/interpreter.h"

#include <cstddef>
#include <vector>

struct WortZeile {
    const char* wort;
    OpHandler handler;
    int64_t subcode;
    uint32_t rang;
};

// The rows of one group, in a constant array of the group's file.
struct WortGruppe {
    const WortZeile* zeilen;
    size_t laenge;
};

// The joined table: the symbols first, in the order the scanner tries them
// (two characters before their one-character prefixes), then the words of
// every group. Built on first use, the same for the whole process.
const std::vector<WortZeile>& wort_tabelle();

// The row of the word spelt [anfang, anfang + laenge), null when none. Symbol
// rows are not found here: the scanner matches them by prefix in row order.
const WortZeile* finde_wort(const char* anfang, size_t laenge);

// The word groups, one function in each group's file. The join names every
// one, so the static library links every group.
namespace wort {
WortGruppe woerter_mathe();
WortGruppe woerter_bits();
WortGruppe woerter_umwandlung();
WortGruppe woerter_textformen();
WortGruppe woerter_zinswort();
WortGruppe woerter_formatiert();
WortGruppe woerter_dateiwoerter();
WortGruppe woerter_https();
WortGruppe woerter_umgebung();
WortGruppe woerter_verzeichnis();
WortGruppe woerter_nachladen();
WortGruppe woerter_vektoren();
WortGruppe woerter_svg_dokument();
WortGruppe woerter_svg_zeichnen();
WortGruppe woerter_schildkroete();
WortGruppe woerter_melodie();
WortGruppe woerter_verwandtschaft();
WortGruppe woerter_len_summe();
WortGruppe woerter_uhrzeit();
WortGruppe woerter_gleisbau();
} // namespace wort
