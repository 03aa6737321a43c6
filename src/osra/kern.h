// The handlers that are named outside their own group file ("src/osra"): the
// operators the parser, the binder and the evaluator recognise by identity,
// the words that stand for system variables, and the few that one group
// hands on to another. Every other handler is file-local to its group.
#pragma once

#include "osra/interpreter.h"

namespace wort {

// --- assignment and indexing (zuweisung.cpp)
int32_t zuweisung(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t indizierung(Interpreter& ip, Term* larg, Term* rarg, Term* result);

// --- comparisons and logic (vergleich.cpp)
int32_t gleich(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t ungleich(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t kleiner(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t kl_gl(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t groesser(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t gr_gl(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t UND(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t ODER(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t NICHT(Interpreter& ip, Term* larg, Term* rarg, Term* result);

// --- arithmetic (arithmetik.cpp)
int32_t plus(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t mal(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t inkrement(Interpreter& ip, Term* larg, Term* rarg, Term* result);

// --- mathematics and conversions that work element-wise on vectors
// (mathe.cpp, umwandlung.cpp)
int32_t hoch(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t mod(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t abs(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t sign(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t ganzteil(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t gleitwert(Interpreter& ip, Term* larg, Term* rarg, Term* result);

// --- len (len_summe.cpp); printf and scanf (formatiert.cpp)
int32_t len(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t printf(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t scanf(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t split(Interpreter& ip, Term* larg, Term* rarg, Term* result);
// The cut of split: text into the string vector v at every byte sep, the
// count also into v's integer slot; the count. The handler and the bound
// assignment of a split's count share it.
int64_t split_schneiden(Interpreter& ip, Var& v, const std::string& text, char sep);

// --- the clock values behind TAG, UHR and CPUZEIT (uhrzeit.cpp) and the
// moment that datum without operand reads (umgebung.cpp)
int32_t tag(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t uhr(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t cpuzeit(Interpreter& ip, Term* larg, Term* rarg, Term* result);
int32_t jetzt(Interpreter& ip, Term* larg, Term* rarg, Term* result);

// --- a track step (gleisbau.cpp) on the evaluated piece v; "-=" hands it
// over mirrored
int32_t gleis_schritt(Interpreter& ip, Term* larg, Term& v, bool gespiegelt, Term* result);

} // namespace wort
