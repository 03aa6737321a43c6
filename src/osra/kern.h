// The handlers that are named outside their own group file ("src/osra"): the
// operators the parser, the binder and the evaluator recognise by identity,
// the words that stand for system variables, and the few that one group
// hands on to another. Every other handler is file-local to its group.
#pragma once

#include "osra/wort.h"

namespace wort {

// --- assignment and indexing (zuweisung.cpp)
int32_t zuweisung(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t indizierung(Lauf& ip, Term* larg, Term* rarg, Term* result);

// --- comparisons and logic (vergleich.cpp)
int32_t gleich(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t ungleich(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t kleiner(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t kl_gl(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t groesser(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t gr_gl(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t UND(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t ODER(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t NICHT(Lauf& ip, Term* larg, Term* rarg, Term* result);

// --- arithmetic (arithmetik.cpp)
int32_t plus(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t mal(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t inkrement(Lauf& ip, Term* larg, Term* rarg, Term* result);

// --- mathematics and conversions that work element-wise on vectors
// (mathe.cpp, umwandlung.cpp)
int32_t hoch(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t mod(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t abs(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t sign(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t ganzteil(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t gleitwert(Lauf& ip, Term* larg, Term* rarg, Term* result);

// --- len (len_summe.cpp); printf and scanf (formatiert.cpp)
int32_t len(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t printf(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t scanf(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t split(Lauf& ip, Term* larg, Term* rarg, Term* result);
// The cut of split: text into the string vector v at every byte sep, the
// count also into v's integer slot; the count. The handler and the bound
// assignment of a split's count share it.
int64_t split_schneiden(Lauf& ip, Var& v, const std::string& text, char sep);

// --- the clock values behind TAG, UHR and CPUZEIT (uhrzeit.cpp) and the
// moment that datum without operand reads (umgebung.cpp)
int32_t tag(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t uhr(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t cpuzeit(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t jetzt(Lauf& ip, Term* larg, Term* rarg, Term* result);

// --- a track step (gleisbau.cpp) on the evaluated piece v; "-=" hands it
// over mirrored
int32_t gleis_schritt(Lauf& ip, Term* larg, Term& v, bool gespiegelt, Term* result);

} // namespace wort
