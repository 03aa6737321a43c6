// Bit operations of Ostrivo ("src/osra"): the sixteen bitwise functions of two
// 64-bit integers in one handler whose subcode is the function's truth table,
// and the one-operand complement.
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/wortliste.h"

#include <iterator>
#include <ostream>

namespace {

bool auszuwerten(const Term* t) {
    return t->term_typ == OPERATION || t->term_typ == VARIABLE || t->term_typ == AUFRUF;
}

} // namespace

namespace wort {

namespace {

int32_t bl(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    const int64_t tafel = result->izahl;
    // Literals are read in place; only what must run is evaluated.
    Term la, ra;
    const Term* a = larg;
    const Term* b = rarg;
    if (auszuwerten(larg)) {
        if (ip.wert(larg, &la) != 0) return meldung(ip.protokoll, "src/osra", 4024, "\n");
        a = &la;
    }
    if (auszuwerten(rarg)) {
        if (ip.wert(rarg, &ra) != 0) return meldung(ip.protokoll, "src/osra", 4025, "\n");
        b = &ra;
    }
    if (a->term_typ != IZAHL || b->term_typ != IZAHL)
        return meldung(ip.protokoll, "src/osra", 4028, " operanden fehler bei bl \n");
    if (tafel < 0 || tafel > 15)
        return meldung(ip.protokoll, "src/osra", 4047, " operanden fehler bei bl \n");
    // Bit 2(1 - x) + (1 - y) of the table is the result for operand bits x, y.
    const uint64_t x = static_cast<uint64_t>(a->izahl), y = static_cast<uint64_t>(b->izahl);
    uint64_t r = 0;
    if (tafel & 1) r |= x & y;
    if (tafel & 2) r |= x & ~y;
    if (tafel & 4) r |= ~x & y;
    if (tafel & 8) r |= ~x & ~y;
    ergebnis_izahl(result, static_cast<int64_t>(r));
    return 0;
}

int32_t komplement(Lauf& ip, Term*, Term* rarg, Term* result) {
    ergebnis_an_ort(result, IZAHL);
    Term v;
    const Term* x = rarg;
    if (auszuwerten(rarg)) {
        if (ip.wert(rarg, &v) != 0) return meldung(ip.protokoll, "src/osra", 4057, "\n");
        x = &v;
    }
    if (x->term_typ != IZAHL)
        return meldung(ip.protokoll, "src/osra", 4059, " operanden fehler bei not \n");
    result->izahl = static_cast<int64_t>(~static_cast<uint64_t>(x->izahl));
    return 0;
}

} // namespace

// The one shape of every word of bl.
constexpr Form bl_form = beide(4023, " operanden fehler bei bl \n");

WortGruppe woerter_bits() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- bit operations
        {"not", &komplement, 0, 9, nur_rechts(4056, " operanden fehler bei not \n")},
        // --- family bl (one handler, the subcode tells the words apart)
        {"bl_0", &bl, 0, 9, bl_form},
        {"bl_1", &bl, 1, 9, bl_form},
        {"bl_2", &bl, 2, 9, bl_form},
        {"bl_3", &bl, 3, 9, bl_form},
        {"bl_4", &bl, 4, 9, bl_form},
        {"bl_5", &bl, 5, 9, bl_form},
        {"bl_6", &bl, 6, 9, bl_form},
        {"bl_7", &bl, 7, 9, bl_form},
        {"bl_8", &bl, 8, 9, bl_form},
        {"bl_9", &bl, 9, 9, bl_form},
        {"bl_a", &bl, 10, 9, bl_form},
        {"bl_10", &bl, 10, 9, bl_form},
        {"bl_b", &bl, 11, 9, bl_form},
        {"bl_11", &bl, 11, 9, bl_form},
        {"bl_c", &bl, 12, 9, bl_form},
        {"bl_12", &bl, 12, 9, bl_form},
        {"bl_d", &bl, 13, 9, bl_form},
        {"bl_13", &bl, 13, 9, bl_form},
        {"bl_e", &bl, 14, 9, bl_form},
        {"bl_14", &bl, 14, 9, bl_form},
        {"bl_f", &bl, 15, 9, bl_form},
        {"bl_15", &bl, 15, 9, bl_form},
        {"and", &bl, 1, 9, bl_form},
        {"nand", &bl, 14, 9, bl_form},
        {"or", &bl, 7, 9, bl_form},
        {"nor", &bl, 8, 9, bl_form},
        {"xor", &bl, 6, 9, bl_form},
        {"nxor", &bl, 9, 9, bl_form},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
