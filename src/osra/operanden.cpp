// Texts read in place ("src/osra"): a handler takes a text operand that is a
// literal, a text variable or an element of a string vector without a copy
// or a trip through the evaluator; any other shape is evaluated.
#include "osra/ganz_lesen.h"
#include "osra/interpreter.h"
#include "osra/kern.h"

namespace {

bool ist_index(const Term* t) {
    return t->term_typ == OPERATION && t->handler == &wort::indizierung;
}

} // namespace

std::string* Lauf::element_direkt(Term* node) {
    if (!node || !ist_index(node) || !node->larg || !node->rarg) return nullptr;
    Term* basis = node->larg;
    Term* index = node->rarg;
    if (basis->term_typ != VARIABLE || ist_uhrvariable(basis)) return nullptr;
    int64_t i;
    if (index->term_typ == IZAHL) {
        i = index->izahl;
    } else if (index->term_typ == VARIABLE && !ist_uhrvariable(index)) {
        // A slot that does not exist is the generic path's to report.
        if (!slot_index(slot_von(als_interpreter(*this), index), i)) return nullptr;
    } else {
        return nullptr;
    }
    return svektor_element(slot_von(als_interpreter(*this), basis), i);
}

int32_t Lauf::text_operand(Term* node, const std::string*& out, Term& halter) {
    if (node) {
        if (node->term_typ == TEXT) {
            out = &node->text;
            return 0;
        }
        if (node->term_typ == VARIABLE && !ist_uhrvariable(node)) {
            Var* v = var_von(node->lokal, node->izahl);
            if (!v) return 1;
            if (v->typ == V_TEXT) {
                out = &v->text;
                return 0;
            }
        } else if (std::string* e = element_direkt(node)) {
            out = e;
            return 0;
        }
    }
    if (wert(node, &halter) != 0) return 1;
    if (halter.term_typ != TEXT) return 2;
    out = &halter.text;
    return 0;
}
