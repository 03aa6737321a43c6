// Operands by shape ("src/osra"): the few ways a handler takes an operand -
// an integer, a float, a text read in place, a variable to write - so every
// builtin reads each of its operands in one line, and a literal or a
// variable is read without a copy or a trip through the evaluator.
#include "osra/ganz_lesen.h"
#include "osra/interpreter.h"
#include "osra/kern.h"

namespace {

bool ist_index(const Term* t) {
    return t->term_typ == OPERATION && t->handler == &wort::indizierung;
}

} // namespace

int32_t Interpreter::ganz_operand(Term* node, int64_t& out, Term& halter) {
    if (node && node->term_typ == IZAHL) {
        out = node->izahl;
        return 0;
    }
    if (node && node->term_typ == VARIABLE && !ist_uhrvariable(node)) {
        Var* v = var_von(node->lokal, node->izahl);
        if (!v) return 1;
        if (v->typ == V_IZAHL || v->typ == V_BOOL) {
            out = v->izahl;
            return 0;
        }
    }
    if (wert(node, &halter) != 0) return 1;
    if (halter.term_typ != IZAHL) return 2;
    out = halter.izahl;
    return 0;
}

int32_t Interpreter::gleit_operand(Term* node, double& out, Term& halter) {
    if (node && node->term_typ == FZAHL) {
        out = node->fzahl;
        return 0;
    }
    if (wert(node, &halter) != 0) return 1;
    switch (halter.term_typ) {
    case FZAHL:
        out = halter.fzahl;
        return 0;
    case IZAHL:
        out = static_cast<double>(halter.izahl);
        return 0;
    case RZAHL:
        out = static_cast<double>(halter.rzahl.zaehler) / static_cast<double>(halter.rzahl.nenner);
        return 0;
    default:
        return 2;
    }
}

std::string* Interpreter::element_direkt(Term* node) {
    if (!node || !ist_index(node) || !node->larg || !node->rarg) return nullptr;
    Term* basis = node->larg;
    Term* index = node->rarg;
    if (basis->term_typ != VARIABLE || ist_uhrvariable(basis)) return nullptr;
    int64_t i;
    if (index->term_typ == IZAHL) {
        i = index->izahl;
    } else if (index->term_typ == VARIABLE && !ist_uhrvariable(index)) {
        // A slot that does not exist is the generic path's to report.
        if (!slot_index(slot_von(*this, index), i)) return nullptr;
    } else {
        return nullptr;
    }
    return svektor_element(slot_von(*this, basis), i);
}

int32_t Interpreter::text_operand(Term* node, const std::string*& out, Term& halter) {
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
