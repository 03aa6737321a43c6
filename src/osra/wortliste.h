// The one registration table of the scanner: every symbol operator and every
// word operator with its handler, subcode and binding rank. Each group file
// keeps the rows of its own words; wortliste.cpp joins them.
#pragma once

#include "osra/wort.h"

#include <cstddef>
#include <vector>

// Whether a word takes an operand on one side: either way, always, never.
enum class Seite : uint8_t { frei, immer, nie };

// The operands a word takes, and the message (number and text after the
// label "src/osra") that a node of another shape gives in place of running
// the handler: the binder checks the shape once, so no handler does.
struct Form {
    Seite links = Seite::frei;
    Seite rechts = Seite::frei;
    int32_t nr = 0;
    const char* text = nullptr;
};
constexpr Form keine(int32_t nr, const char* text) {
    return {Seite::nie, Seite::nie, nr, text};
}
constexpr Form nur_rechts(int32_t nr, const char* text) {
    return {Seite::nie, Seite::immer, nr, text};
}
constexpr Form beide(int32_t nr, const char* text) {
    return {Seite::immer, Seite::immer, nr, text};
}
// The other side optional.
constexpr Form ohne_links(int32_t nr, const char* text) {
    return {Seite::nie, Seite::frei, nr, text};
}
constexpr Form mit_rechts(int32_t nr, const char* text) {
    return {Seite::frei, Seite::immer, nr, text};
}

// The one shape of hoch and tief in mathe.cpp and of "**" and "^", which
// share its handler.
constexpr Form hoch_form = beide(3666, " operanden fehler bei hoch \n");

inline bool seite_passt(Seite s, const Term* operand) {
    return s == Seite::frei || (s == Seite::immer) == (operand != nullptr);
}
inline bool form_passt(const Form& f, const Term* larg, const Term* rarg) {
    return seite_passt(f.links, larg) && seite_passt(f.rechts, rarg);
}

struct WortZeile {
    const char* wort;
    OpHandler handler;
    int64_t subcode;
    uint32_t rang;
    Form form = {};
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

// The shape a handler's operands must have, null where it takes any: every
// row of one handler carries the same, whatever its subcode.
const Form* form_von(OpHandler h);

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
