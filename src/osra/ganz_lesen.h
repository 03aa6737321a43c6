// Integers read in place ("src/osra"): the reads the bound evaluations, the
// calls and the returns share, inline so that a call argument or a returned
// value of integer shape takes no value record and no trip through wert.
#pragma once

#include "osra/interpreter.h"

// The slot a local names in the running call, or null (the generic path
// then reports it).
inline Var* lokal_slot(const Interpreter& ip, const Term* t) {
    Frame* fr = ip.akt_rahmen;
    const uint64_t i = static_cast<uint64_t>(t->izahl);
    return fr && i < fr->size() ? fr->data() + i : nullptr;
}

// The slot a VARIABLE node names, or null (without a message: the generic
// path then reports it) when it lies outside its frame or the table.
inline Var* slot_von(const Interpreter& ip, const Term* t) {
    if (t->lokal) return lokal_slot(ip, t);
    if (t->global) return t->global;
    const uint64_t i = static_cast<uint64_t>(t->izahl);
    return i < variablen.size() ? &variablen[i] : nullptr;
}

// The index of an element read in place from a variable: only an integer
// (a truth value is the indexing handler's to take).
inline bool slot_index(const Var* v, int64_t& i) {
    if (!v || v->typ != V_IZAHL) return false;
    i = v->izahl;
    return true;
}

// Element i of the string vector slot v holds; null for no slot, another
// kind, or an index outside (the indexing handler then says why).
inline std::string* svektor_element(const Var* v, int64_t i) {
    SVektor* vektor = v ? v->gehaltener_svektor() : nullptr;
    if (!vektor) return nullptr;
    SVektor& sv = *vektor;
    return ausserhalb(i, sv.size()) ? nullptr : &sv[static_cast<size_t>(i)];
}

// The integer a slot holds; false for another kind, and for no slot.
inline bool slot_ganz(const Var* v, int64_t& out) {
    if (!v || (v->typ != V_IZAHL && v->typ != V_BOOL)) return false;
    out = v->izahl;
    return true;
}

// The integer a node holds, read in place by the way bound on it (a
// literal, an integer variable, the length of a text read in place); false
// for anything else, with nothing evaluated.
inline bool ganz_lesen(Interpreter& ip, Term* t, int64_t& out) {
    return t->bindung->lesen(ip, t, out);
}

// A call argument, a returned value or an operand of a sum of calls, by the
// way bound on the node: 0 an integer in out, 1 failed, 2 another value in
// halter.
inline int32_t ganz_wert(Interpreter& ip, Term* node, int64_t& out, Halter& halter) {
    return node->bindung->ganz(ip, node, out, halter);
}

// A condition of a loop or an if decided in place: 0 or 1, or GENERISCH
// where the statement evaluates it (a missing one included).
inline int32_t bedingung(Interpreter& ip, Term* t) {
    return t ? t->bindung->bedingung(ip, t) : Interpreter::GENERISCH;
}

// A statement or a loop step whose value nobody takes, done in place: true
// when done, false when the node must be evaluated as it stands.
inline bool verworfen(Interpreter& ip, Term* t) {
    return t && t->bindung->verworfen(ip, t);
}

inline int32_t Interpreter::ausdruck_anw(Anw* anw) {
    if (verworfen(*this, anw->term)) return 0;
    return ausdruck_werten(anw->term);
}
