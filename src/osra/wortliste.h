// The one registration table of the scanner: every symbol operator and every
// word operator with its handler, subcode and binding rank. Each group file
// keeps the rows of its own words; wortliste.cpp joins them.
#pragma once

#include "osra/wort.h"

#include <cstddef>
#include <vector>

// The four shapes of an operation node, by the operands it has: the index
// into a Form's messages.
enum Gestalt : uint8_t { OHNE_OPERANDEN, NUR_RECHTS, NUR_LINKS, BEIDSEITIG };
inline size_t gestalt_von(const Term* larg, const Term* rarg) {
    return (larg ? NUR_LINKS : 0) | (rarg ? NUR_RECHTS : 0);
}

// What a node of a refused shape gives in place of running the handler: the
// message number and the text after the label "src/osra".
struct Formfehler {
    int32_t nr = 0;
    const char* text = nullptr; // null: the shape is accepted
};

// The operands a word takes, as the message each of the four shapes gives:
// the binder checks the shape once, so no handler does.
struct Form {
    Formfehler bei[4] = {};
    constexpr bool leer() const {
        return !bei[0].text && !bei[1].text && !bei[2].text && !bei[3].text;
    }
};

constexpr unsigned gestalt_bit(unsigned g) {
    return 1u << g;
}
// The shapes in the set erlaubt (their gestalt_bit) are accepted, every
// other gives nr and text.
constexpr Form nur(unsigned erlaubt, int32_t nr, const char* text) {
    Form f;
    for (unsigned g = 0; g < 4; ++g)
        if (!(erlaubt & gestalt_bit(g))) f.bei[g] = {nr, text};
    return f;
}
constexpr Form keine(int32_t nr, const char* text) {
    return nur(gestalt_bit(OHNE_OPERANDEN), nr, text);
}
constexpr Form nur_rechts(int32_t nr, const char* text) {
    return nur(gestalt_bit(NUR_RECHTS), nr, text);
}
constexpr Form beide(int32_t nr, const char* text) {
    return nur(gestalt_bit(BEIDSEITIG), nr, text);
}
// The other side optional.
constexpr Form ohne_links(int32_t nr, const char* text) {
    return nur(gestalt_bit(OHNE_OPERANDEN) | gestalt_bit(NUR_RECHTS), nr, text);
}
constexpr Form mit_rechts(int32_t nr, const char* text) {
    return nur(gestalt_bit(NUR_RECHTS) | gestalt_bit(BEIDSEITIG), nr, text);
}
// Exactly one operand, on either side.
constexpr Form eine_seite(int32_t nr, const char* text) {
    return nur(gestalt_bit(NUR_RECHTS) | gestalt_bit(NUR_LINKS), nr, text);
}
// At least one operand, on either side.
constexpr Form mit_operand(int32_t nr, const char* text) {
    return nur(gestalt_bit(NUR_RECHTS) | gestalt_bit(NUR_LINKS) | gestalt_bit(BEIDSEITIG), nr,
               text);
}
// A left operand only together with a right one.
constexpr Form links_nur_mit_rechts(int32_t nr, const char* text) {
    return nur(gestalt_bit(OHNE_OPERANDEN) | gestalt_bit(NUR_RECHTS) | gestalt_bit(BEIDSEITIG), nr,
               text);
}
// Two checks in the order a word makes them: where the first refuses a
// shape its message stands, else the second's.
constexpr Form dann(const Form& erst, const Form& zweit) {
    Form f;
    for (unsigned g = 0; g < 4; ++g) f.bei[g] = erst.bei[g].text ? erst.bei[g] : zweit.bei[g];
    return f;
}

// The one shape of hoch and tief in mathe.cpp and of "**" and "^", which
// share its handler.
constexpr Form hoch_form = beide(3666, " operanden fehler bei hoch \n");

// The message a node of this shape gives, null where the shape is accepted.
inline const Formfehler* form_fehler(const Form& f, const Term* larg, const Term* rarg) {
    const Formfehler& m = f.bei[gestalt_von(larg, rarg)];
    return m.text ? &m : nullptr;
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
