// Integers read in place ("src/osra"): the reads the fast paths, the calls
// and the returns share, inline so that a call argument or a returned value
// of integer shape takes no value record and no trip through wert.
#pragma once

#include "osra/interpreter.h"

// The slot a VARIABLE node names, or null (without a message: the generic
// path then reports it) when it lies outside its frame or the table.
inline Var* slot_von(const Interpreter& ip, const Term* t) {
    const uint64_t i = static_cast<uint64_t>(t->izahl);
    if (t->lokal) {
        if (!ip.akt_frame || i >= ip.akt_frame->size()) return nullptr;
        return &(*ip.akt_frame)[i];
    }
    if (t->global) return t->global;
    return i < variablen.size() ? &variablen[i] : nullptr;
}

// The integer the variable a VARIABLE node names holds; false for another
// kind, and for a slot the generic path must report.
inline bool variable_ganz(const Interpreter& ip, const Term* t, int64_t& out) {
    const Var* v = slot_von(ip, t);
    if (!v || (v->typ != V_IZAHL && v->typ != V_BOOL)) return false;
    out = v->izahl;
    return true;
}

// The integer a literal or a variable holds, or the length of a text read
// in place; false for anything else, and for a slot the generic path must
// report.
inline bool ganz_lesen(Interpreter& ip, Term* t, int64_t& out) {
    if (t->term_typ == VARIABLE) return variable_ganz(ip, t, out);
    if (t->term_typ == IZAHL) {
        out = t->izahl;
        return true;
    }
    if (t->term_typ != OPERATION || t->schnell != S_LEN) return false;
    const std::string* s = ip.text_direkt(t->rarg);
    if (!s) return false;
    out = static_cast<int64_t>(s->size());
    return true;
}

// The integer a node of integer shape gives - a literal, an integer
// variable, the length of a text read in place, a bound sum or difference
// of two of them - exactly as wert would give it (an overflow writes its
// message); false where the node must be evaluated. Nothing is evaluated
// before false, so the caller can still take the generic path.
inline bool ganz_direkt(Interpreter& ip, Term* t, int64_t& out) {
    switch (t->term_typ) {
    case IZAHL:
        out = t->izahl;
        return true;
    case VARIABLE:
        return !ist_uhrvariable(t) && variable_ganz(ip, t, out);
    case OPERATION: {
        if (t->schnell != S_PLUS_GANZ && t->schnell != S_MINUS_GANZ)
            return t->schnell == S_LEN && ganz_lesen(ip, t, out);
        int64_t a, b;
        if (!ganz_lesen(ip, t->larg, a) || !ganz_lesen(ip, t->rarg, b)) return false;
        if (t->schnell == S_MINUS_GANZ) b = umlauf_negativ(b);
        ip.checked_add(a, b, out);
        return true;
    }
    default:
        return false;
    }
}

// A call argument, a returned value or an operand of a sum of calls: read
// in place where it has integer shape, else evaluated (0 an integer in out,
// 1 failed, 2 another value in halter).
inline int32_t ganz_wert(Interpreter& ip, Term* node, int64_t& out, Halter& halter) {
    if (ip.schnellwege) {
        if (node->term_typ == AUFRUF) return ip.aufruf_ganz(node, out, halter);
        if (ganz_direkt(ip, node, out)) return 0;
    }
    return ip.ganz_ausgewertet(node, out, halter);
}

// The outcome of a comparison bound as art (S_KLEINER_GANZ .. S_UNGLEICH_GANZ)
// between a and b.
inline int32_t vergleich_entscheiden(uint8_t art, int64_t a, int64_t b) {
    switch (art) {
    case S_KLEINER_GANZ:
        return a < b;
    case S_KL_GL_GANZ:
        return a <= b;
    case S_GROESSER_GANZ:
        return a > b;
    case S_GR_GL_GANZ:
        return a >= b;
    case S_GLEICH_GANZ:
        return a == b;
    default:
        return a != b;
    }
}

// A condition of a loop or an if: two integers compared here, in line;
// texts and the rest go on to bedingung_schnell.
inline int32_t bedingung_ganz(Interpreter& ip, Term* t) {
    if (!t || t->schnell < S_KLEINER_GANZ || t->schnell > S_UNGLEICH_GANZ)
        return Interpreter::GENERISCH;
    int64_t a, b;
    if (ganz_lesen(ip, t->larg, a) && ganz_lesen(ip, t->rarg, b))
        return vergleich_entscheiden(t->schnell, a, b);
    return ip.bedingung_schnell(t);
}

// "+=" and "++" on an integer variable, in line where a statement or a loop
// step runs them.
inline int32_t Interpreter::plusgleich_versuch(Term* node, Term* result) {
    Term* ziel = node->larg;
    int64_t b;
    if (!ganz_lesen(*this, node->rarg, b)) return GENERISCH;
    // "$", "$$" and POS write elsewhere; a float vector of three takes the
    // track-point step.
    if (!ziel->lokal && ziel->izahl < VD_ANZAHL) return GENERISCH;
    Var* z = slot_von(*this, ziel);
    if (!z || z->typ != V_IZAHL || z->hat_vektor()) return GENERISCH;
    if (node->schnell == S_MINUSGLEICH) b = umlauf_negativ(b);
    z->izahl = umlauf_plus(z->izahl, b);
    result->term_typ = IZAHL;
    result->izahl = 0;
    return 0;
}

inline int32_t Interpreter::inkrement_versuch(Term* node, Term* result) {
    Term* op = node->larg ? node->larg : node->rarg;
    Var* v = slot_von(*this, op);
    if (!v || v->typ != V_IZAHL) return GENERISCH;
    const int64_t alt = v->izahl;
    v->izahl = umlauf_plus(alt, node->izahl == 0 ? 1 : -1);
    result->term_typ = IZAHL;
    result->izahl = node->larg ? alt : v->izahl;
    return 0;
}

inline bool Interpreter::schritt_schnell(Term* t) {
    if (!t) return false;
    if (t->schnell == S_INKREMENT) return inkrement_versuch(t, &wegwerf) == 0;
    if (t->schnell == S_PLUSGLEICH || t->schnell == S_MINUSGLEICH)
        return plusgleich_versuch(t, &wegwerf) == 0;
    return false;
}
