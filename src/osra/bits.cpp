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
    if (!larg || !rarg)
        return meldung(ip.protokoll, "src/osra", 4023, " operanden fehler bei bl \n");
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
    result->term_typ = IZAHL;
    result->izahl = static_cast<int64_t>(r);
    return 0;
}

int32_t op_not(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    result->term_typ = IZAHL;
    if (larg || !rarg)
        return meldung(ip.protokoll, "src/osra", 4056, " operanden fehler bei not \n");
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

WortGruppe woerter_bits() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- bit operations
        {"not", &op_not, 0, 9},
        // --- family bl (one handler, the subcode tells the words apart)
        {"bl_0", &bl, 0, 9},
        {"bl_1", &bl, 1, 9},
        {"bl_2", &bl, 2, 9},
        {"bl_3", &bl, 3, 9},
        {"bl_4", &bl, 4, 9},
        {"bl_5", &bl, 5, 9},
        {"bl_6", &bl, 6, 9},
        {"bl_7", &bl, 7, 9},
        {"bl_8", &bl, 8, 9},
        {"bl_9", &bl, 9, 9},
        {"bl_a", &bl, 10, 9},
        {"bl_10", &bl, 10, 9},
        {"bl_b", &bl, 11, 9},
        {"bl_11", &bl, 11, 9},
        {"bl_c", &bl, 12, 9},
        {"bl_12", &bl, 12, 9},
        {"bl_d", &bl, 13, 9},
        {"bl_13", &bl, 13, 9},
        {"bl_e", &bl, 14, 9},
        {"bl_14", &bl, 14, 9},
        {"bl_f", &bl, 15, 9},
        {"bl_15", &bl, 15, 9},
        {"and", &bl, 1, 9},
        {"nand", &bl, 14, 9},
        {"or", &bl, 7, 9},
        {"nor", &bl, 8, 9},
        {"xor", &bl, 6, 9},
        {"nxor", &bl, 9, 9},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
