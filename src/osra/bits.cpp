// Bit operations of Ostrivo ("src/osra"): the sixteen bitwise functions of two
// 64-bit integers in one handler whose subcode is the function's truth table,
// and the one-operand complement.
#include "osra/interpreter.h"

#include <ostream>

namespace {

bool auszuwerten(const Term* t) {
    return t->term_typ == OPERATION || t->term_typ == VARIABLE || t->term_typ == AUFRUF;
}

} // namespace

int32_t Interpreter::bl(Term* larg, Term* rarg, Term* result) {
    const int64_t tafel = result->izahl;
    if (!larg || !rarg) return meldung(protokoll, "src/osra", 4023, " operanden fehler bei bl \n");
    // Literals are read in place; only what must run is evaluated.
    Term la, ra;
    const Term* a = larg;
    const Term* b = rarg;
    if (auszuwerten(larg)) {
        if (wert(larg, &la) != 0) return meldung(protokoll, "src/osra", 4024, "\n");
        a = &la;
    }
    if (auszuwerten(rarg)) {
        if (wert(rarg, &ra) != 0) return meldung(protokoll, "src/osra", 4025, "\n");
        b = &ra;
    }
    if (a->term_typ != IZAHL || b->term_typ != IZAHL)
        return meldung(protokoll, "src/osra", 4028, " operanden fehler bei bl \n");
    if (tafel < 0 || tafel > 15)
        return meldung(protokoll, "src/osra", 4047, " operanden fehler bei bl \n");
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

int32_t Interpreter::op_not(Term* larg, Term* rarg, Term* result) {
    result->term_typ = IZAHL;
    if (larg || !rarg) return meldung(protokoll, "src/osra", 4056, " operanden fehler bei not \n");
    Term v;
    const Term* x = rarg;
    if (auszuwerten(rarg)) {
        if (wert(rarg, &v) != 0) return meldung(protokoll, "src/osra", 4057, "\n");
        x = &v;
    }
    if (x->term_typ != IZAHL)
        return meldung(protokoll, "src/osra", 4059, " operanden fehler bei not \n");
    result->izahl = static_cast<int64_t>(~static_cast<uint64_t>(x->izahl));
    return 0;
}
