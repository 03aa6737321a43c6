// The evaluations bound at parse time ("src/osra"): after the parse, binden
// walks every tree and binds to each node an evaluation and a table of the
// other ways it is read (as an integer, as a condition, dropped, as a piece
// of a join), chosen by the node's shape - a comparison or a sum of two
// integer operands, "+=" and "++" on a variable, a call, a join assigned to
// a variable or to "$", "len" of a text, printf of a literal format - and
// prepares literal printf formats. A bound evaluation checks the kinds it
// needs at run time and otherwise takes the generic one, so the bytes,
// messages and error chains stay those of the handler.
#include "osra/ganz_lesen.h"
#include "osra/interpreter.h"
#include "osra/printf_format.h"

#include "osra/kern.h"

#include <algorithm>
#include <type_traits>
#include <ostream>

namespace {

bool ist_op(const Term* t, OpHandler h) {
    return t && t->term_typ == OPERATION && t->handler == h;
}

// One more link of a join: "+" with both operands.
bool ist_glied(const Term* t) {
    return ist_op(t, &wort::plus) && t->izahl == 0 && t->larg && t->rarg;
}

// The links of a join from the right, c, b, ..., into glieder (room for
// max_glieder, which kette_laenge checked when the node was bound); gives
// the leftmost operand a.
Term* glieder_sammeln(Term* rarg, Term** glieder, size_t& k) {
    k = 0;
    Term* blatt = rarg;
    while (ist_glied(blatt) && k < Interpreter::max_glieder) {
        glieder[k++] = blatt;
        blatt = blatt->larg;
    }
    return blatt;
}

// --- the ways every table starts from: the generic evaluation

bool lesen_nie(Interpreter&, Term*, int64_t&) {
    return false;
}

// The value evaluated: 0 an integer in out, 1 failed, 2 another kind in
// halter; out of line, so the
// reads that fall back on it stay small.
[[gnu::noinline]] int32_t ganz_ausgewertet(Interpreter& ip, Term* node, int64_t& out,
                                           Halter& halter) {
    if (ip.wert(node, &halter.machen()) != 0) return 1;
    if (halter->term_typ != IZAHL) return 2;
    out = halter->izahl;
    return 0;
}

int32_t bedingung_ausgewertet(Interpreter&, Term*) {
    return Interpreter::GENERISCH;
}

bool verworfen_nie(Interpreter&, Term*) {
    return false;
}

// A text read in place, else an integer read in place.
bool stueck_lesen(Interpreter& ip, Term* t, Stueck& s, char*&) {
    if (const std::string* x = ip.text_direkt(t)) {
        s.p = x->data();
        s.n = x->size();
        return true;
    }
    s.p = nullptr;
    return ganz_lesen(ip, t, s.zahl);
}

constexpr Bindung grund(Auswerter wert) {
    return Bindung{wert,           &lesen_nie,   &ganz_ausgewertet, &bedingung_ausgewertet,
                   &verworfen_nie, &stueck_lesen};
}

} // namespace

const Bindung bindung_generisch = grund(&wert_nach_art);

namespace {

bool ist_aufruf(const Term* t) {
    return t->term_typ == AUFRUF;
}

// How a value wanted as an integer is had (the ganz of a table).
using ZahlWert = int32_t (*)(Interpreter& ip, Term* node, int64_t& out, Halter& halter);

// --- literals and variables

int32_t ganz_literal(Lauf&, Term* node, Term* result) {
    ergebnis_izahl(result, node->izahl, node->term_typ);
    return 0;
}

int32_t text_literal(Lauf&, Term* node, Term* result) {
    ergebnis_text(result, node->text);
    return 0;
}

// How an operand of integer shape is read, chosen when its parent is bound,
// so the parent's evaluation reads a literal or a variable in line.
struct Literal {
    static bool lesen(Interpreter&, Term* t, int64_t& out) {
        out = t->izahl;
        return true;
    }
};
// A local of the running call; the generic path reports one outside it.
struct Lokal {
    static Var* slot(const Interpreter& ip, const Term* t) { return lokal_slot(ip, t); }
    static bool lesen(Interpreter& ip, Term* t, int64_t& out) {
        const Frame* fr = ip.akt_rahmen;
        const uint64_t i = static_cast<uint64_t>(t->izahl);
        return fr && i < fr->size() && slot_ganz(&(*fr)[i], out);
    }
};
// A global, its slot found when bound (none for an index outside the table).
struct Global {
    static Var* slot(const Interpreter&, const Term* t) { return t->global; }
    static bool lesen(Interpreter& ip, Term* t, int64_t& out) {
        return slot_ganz(slot(ip, t), out);
    }
};
struct Knoten {
    static bool lesen(Interpreter& ip, Term* t, int64_t& out) { return ganz_lesen(ip, t, out); }
};

// f called with the reader that fits the operand t.
template <class F> const Bindung* nach_leser(const Term* t, F f) {
    if (t->term_typ == IZAHL) return f(Literal{});
    if (t->term_typ == VARIABLE && t->lokal) return f(Lokal{});
    if (t->term_typ == VARIABLE && !ist_uhrvariable(t)) return f(Global{});
    return f(Knoten{});
}

// An integer read by lesen, evaluated where the kinds do not allow it.
template <bool (*lesen)(Interpreter&, Term*, int64_t&)>
int32_t ganz_oder_ausgewertet(Interpreter& ip, Term* node, int64_t& out, Halter& halter) {
    if (lesen(ip, node, out)) return 0;
    return ganz_ausgewertet(ip, node, out, halter);
}

// A value made from an integer read without a value of its own, the generic
// way where the operands' kinds do not allow it.
template <bool (*lesen)(Interpreter&, Term*, int64_t&)>
int32_t ganz_gebunden(Lauf& lauf, Term* node, Term* result) {
    Interpreter& ip = als_interpreter(lauf);
    int64_t n;
    if (!lesen(ip, node, n)) return Interpreter::wert_operation(ip, node, result);
    ergebnis_izahl(result, n);
    return 0;
}

// The pieces of a join that literals and variables give.
bool stueck_zahl(Interpreter&, Term* t, Stueck& s, char*&) {
    s.p = nullptr;
    s.zahl = t->izahl;
    return true;
}

bool stueck_text(Interpreter&, Term* t, Stueck& s, char*&) {
    s.p = t->text.data();
    s.n = t->text.size();
    return true;
}

constexpr Bindung text_bindung = [] {
    Bindung b = grund(&text_literal);
    b.stueck = &stueck_text;
    return b;
}();
constexpr Bindung operation_generisch = grund(&Interpreter::wert_operation);
constexpr Bindung formfehler_bindung = grund(&Interpreter::wert_formfehler);

constexpr Bindung literal_bindung = [] {
    Bindung b = grund(&ganz_literal);
    b.lesen = &Literal::lesen;
    b.ganz = &ganz_oder_ausgewertet<&Literal::lesen>;
    b.stueck = &stueck_zahl;
    return b;
}();

template <class Z> bool stueck_variable(Interpreter& ip, Term* t, Stueck& s, char*&) {
    const Var* v = Z::slot(ip, t);
    if (v && v->typ == V_TEXT) {
        s.p = v->text.data();
        s.n = v->text.size();
        return true;
    }
    s.p = nullptr;
    return slot_ganz(v, s.zahl);
}

// A global or a local, read by the slot its kind names.
template <class Z>
constexpr Bindung variable_bindung = [] {
    Bindung b = grund(&Interpreter::wert_var);
    b.lesen = &Z::lesen;
    b.ganz = &ganz_oder_ausgewertet<&Z::lesen>;
    b.stueck = &stueck_variable<Z>;
    return b;
}();

// A call of a function that exists, has a body and takes as many
// parameters as the call gives: nothing left to check but the stack and
// the step limit.
constexpr Bindung aufruf_fest_bindung = [] {
    Bindung b = grund(&Interpreter::wert_aufruf);
    b.ganz = &Interpreter::aufruf_fest_ganz;
    return b;
}();

// --- "len" of a text read in place

// How a text operand is read in place, chosen when its parent is bound.
template <class Z> struct TextVariable {
    static const std::string* text(Interpreter& ip, Term* t) {
        const Var* v = Z::slot(ip, t);
        return v && v->typ == V_TEXT ? &v->text : nullptr;
    }
};
struct TextKnoten {
    static const std::string* text(Interpreter& ip, Term* t) { return ip.text_direkt(t); }
};
// An element of a string vector.
struct TextElement {
    static const std::string* text(Interpreter& ip, Term* t) { return ip.element_direkt(t); }
};
// The index of an element read as element_direkt reads it: a literal, or a
// variable that holds an integer.
struct IndexLiteral {
    static bool lesen(Interpreter&, const Term* t, int64_t& i) {
        i = t->izahl;
        return true;
    }
};
template <class Z> struct IndexVariable {
    static bool lesen(Interpreter& ip, const Term* t, int64_t& i) {
        return slot_index(Z::slot(ip, t), i);
    }
};
// An element whose vector and index are read by the ways their kinds name.
template <class B, class I> struct TextElementGebunden {
    static const std::string* text(Interpreter& ip, Term* t) {
        int64_t i;
        if (!I::lesen(ip, t->rarg, i)) return nullptr;
        return svektor_element(B::slot(ip, t->larg), i);
    }
};

// An element of a vector that a variable names, by an index of integer
// shape (text_form has made sure of both).
template <class F> const Bindung* nach_element(const Term* t, F f) {
    const bool lokal = t->larg->lokal != 0;
    auto mit_index = [&](auto i) {
        return lokal ? f(TextElementGebunden<Lokal, decltype(i)>{})
                     : f(TextElementGebunden<Global, decltype(i)>{});
    };
    const Term* i = t->rarg;
    if (i->term_typ == IZAHL) return mit_index(IndexLiteral{});
    if (i->term_typ == VARIABLE && i->lokal) return mit_index(IndexVariable<Lokal>{});
    if (i->term_typ == VARIABLE && !ist_uhrvariable(i)) return mit_index(IndexVariable<Global>{});
    return f(TextElement{});
}

template <class F> const Bindung* nach_textleser(const Term* t, F f) {
    if (t->term_typ == VARIABLE && t->lokal) return f(TextVariable<Lokal>{});
    if (t->term_typ == VARIABLE && !ist_uhrvariable(t)) return f(TextVariable<Global>{});
    if (t->term_typ == OPERATION) return nach_element(t, f);
    return f(TextKnoten{});
}

template <class T> struct Len {
    static bool lesen(Interpreter& ip, Term* t, int64_t& out) {
        const std::string* s = T::text(ip, t->rarg);
        if (!s) return false;
        out = static_cast<int64_t>(s->size());
        return true;
    }
    static constexpr Bindung bindung = [] {
        Bindung b = grund(&ganz_gebunden<&lesen>);
        b.lesen = &lesen;
        b.ganz = &ganz_oder_ausgewertet<&lesen>;
        return b;
    }();
};

const Bindung* len_bindung(const Term* t) {
    return nach_textleser(t->rarg, [](auto r) { return &Len<decltype(r)>::bindung; });
}

// --- the shapes, as the binder finds them (children are bound first)

bool text_form(const Term* t);

// "len" of a text read in place.
bool len_form(const Term* t) {
    return ist_op(t, &wort::len) && !t->larg && text_form(t->rarg);
}

// An integer literal, a variable that may hold an integer, or the length of
// a text read in place.
bool ganz_form(const Term* t) {
    return t && (t->term_typ == IZAHL || (t->term_typ == VARIABLE && !ist_uhrvariable(t)) ||
                 len_form(t));
}

// A text that can be read in place: a literal, a variable, an element of a
// string vector indexed by a literal or a variable.
bool text_form(const Term* t) {
    if (!t) return false;
    if (t->term_typ == TEXT) return true;
    if (t->term_typ == VARIABLE) return !ist_uhrvariable(t);
    return ist_op(t, &wort::indizierung) && t->larg && t->larg->term_typ == VARIABLE &&
           !ist_uhrvariable(t->larg) && ganz_form(t->rarg);
}

bool einfach(const Term* t) {
    return ganz_form(t) || text_form(t);
}

// --- "+" and "-" of two integer operands

template <bool minus, class L, class R> struct Summe {
    // As wert gives it: an overflow writes its message.
    static bool rechnen(Interpreter& ip, Term* t, int64_t& out) {
        int64_t a, b;
        if (!L::lesen(ip, t->larg, a) || !R::lesen(ip, t->rarg, b)) return false;
        if (minus)
            ip.checked_sub(a, b, out);
        else
            ip.checked_add(a, b, out);
        return true;
    }
    static constexpr Bindung bindung = [] {
        Bindung b = grund(&ganz_gebunden<&rechnen>);
        b.ganz = &ganz_oder_ausgewertet<&rechnen>;
        return b;
    }();
};

template <bool minus> const Bindung* summe_bindung(const Term* t) {
    return nach_leser(t->larg, [t](auto l) {
        return nach_leser(t->rarg,
                          [](auto r) { return &Summe<minus, decltype(l), decltype(r)>::bindung; });
    });
}

// --- comparisons of two integers, or of two texts read in place

struct Kleiner {
    static bool gilt(int64_t a, int64_t b) { return a < b; }
};
struct KlGl {
    static bool gilt(int64_t a, int64_t b) { return a <= b; }
};
struct Groesser {
    static bool gilt(int64_t a, int64_t b) { return a > b; }
};
struct GrGl {
    static bool gilt(int64_t a, int64_t b) { return a >= b; }
};
struct Gleich {
    static bool gilt(int64_t a, int64_t b) { return a == b; }
};
struct Ungleich {
    static bool gilt(int64_t a, int64_t b) { return a != b; }
};

// Two texts read in place in the order of the comparison operators; else
// GENERISCH.
template <class Op> [[gnu::noinline]] int32_t text_vergleich(Interpreter& ip, Term* t) {
    const std::string* l = ip.text_direkt(t->larg);
    const std::string* r = l ? ip.text_direkt(t->rarg) : nullptr;
    if (!r) return Interpreter::GENERISCH;
    if (std::is_same_v<Op, Gleich>) return ip.text_gleich(*l, *r);
    return Op::gilt(ip.text_ordnung(*l, *r), 0);
}

template <class Op, class L, class R> struct Vergleich {
    static int32_t bedingung(Interpreter& ip, Term* t) {
        int64_t a, b;
        if (L::lesen(ip, t->larg, a) && R::lesen(ip, t->rarg, b)) return Op::gilt(a, b);
        return text_vergleich<Op>(ip, t);
    }
    static int32_t wert(Lauf& lauf, Term* node, Term* result) {
        Interpreter& ip = als_interpreter(lauf);
        const int32_t w = bedingung(ip, node);
        if (w == Interpreter::GENERISCH) return Interpreter::wert_operation(ip, node, result);
        ergebnis_bool(result, w);
        return 0;
    }
    static constexpr Bindung bindung = [] {
        Bindung b = grund(&wert);
        b.bedingung = &bedingung;
        return b;
    }();
};

template <class Op> const Bindung* vergleich_bindung(const Term* t) {
    return nach_leser(t->larg, [t](auto l) {
        return nach_leser(t->rarg,
                          [](auto r) { return &Vergleich<Op, decltype(l), decltype(r)>::bindung; });
    });
}

// --- "+=", "-=", "++" and "--" on an integer variable

// The evaluations of operators that change a variable in place. Each hands
// the node to the generic evaluation when the kinds do not fit; a failure
// of its own ends as the generic evaluation would end it.
int32_t weiter(Interpreter& ip, int32_t st, Term* node, Term* result) {
    if (st == Interpreter::GENERISCH) return Interpreter::wert_operation(ip, node, result);
    if (st != 0) return meldung(ip.protokoll, "src/osra", 702, " fehler bei wert\n");
    return 0;
}

// The slot the target names, found by the way its kind allows.
template <class F> const Bindung* nach_ziel(const Term* t, F f) {
    if (t->lokal) return f(Lokal{});
    return f(Global{});
}

// An assignment that tun makes in place, its value the 0 that the handler
// gives; the handler's way where tun has found kinds it does not take.
template <bool (*tun)(Interpreter&, Term*)> struct ZuweisungGebunden {
    static int32_t wert(Lauf& lauf, Term* node, Term* result) {
        Interpreter& ip = als_interpreter(lauf);
        if (!tun(ip, node)) return Interpreter::wert_operation(ip, node, result);
        ergebnis_izahl(result, 0);
        return 0;
    }
    static constexpr Bindung bindung = [] {
        Bindung b = grund(&wert);
        b.verworfen = tun;
        return b;
    }();
};

template <bool minus, class Z, class R> struct PlusGleich {
    // A float vector of three in the target takes the track-point step.
    static bool tun(Interpreter& ip, Term* node) {
        int64_t b;
        if (!R::lesen(ip, node->rarg, b)) return false;
        Var* z = Z::slot(ip, node->larg);
        if (!z || z->typ != V_IZAHL || z->hat_vektor()) return false;
        if (minus) b = umlauf_negativ(b);
        z->izahl = umlauf_plus(z->izahl, b);
        return true;
    }
};

template <bool minus> const Bindung* plusgleich_bindung(const Term* t) {
    return nach_ziel(t->larg, [t](auto z) {
        return nach_leser(t->rarg, [](auto r) {
            return &ZuweisungGebunden<&PlusGleich<minus, decltype(z), decltype(r)>::tun>::bindung;
        });
    });
}

template <class Z> struct Inkrement {
    // The variable's value before the step into alt; false when it holds no
    // integer.
    static bool tun(Interpreter& ip, Term* node, int64_t& alt) {
        Var* v = Z::slot(ip, node->larg ? node->larg : node->rarg);
        if (!v || v->typ != V_IZAHL) return false;
        alt = v->izahl;
        v->izahl = umlauf_plus(alt, node->izahl == 0 ? 1 : -1);
        return true;
    }
    static bool verworfen(Interpreter& ip, Term* node) {
        int64_t alt;
        return tun(ip, node, alt);
    }
    static int32_t wert(Lauf& lauf, Term* node, Term* result) {
        Interpreter& ip = als_interpreter(lauf);
        int64_t alt;
        if (!tun(ip, node, alt)) return Interpreter::wert_operation(ip, node, result);
        ergebnis_izahl(result, node->larg ? alt : umlauf_plus(alt, node->izahl == 0 ? 1 : -1));
        return 0;
    }
    static constexpr Bindung bindung = [] {
        Bindung b = grund(&wert);
        b.verworfen = &verworfen;
        return b;
    }();
};

const Bindung* inkrement_bindung(const Term* t) {
    return nach_ziel(t->larg ? t->larg : t->rarg,
                     [](auto z) { return &Inkrement<decltype(z)>::bindung; });
}

// --- the count of a split of the line assigned to a variable

template <class Z, class S> struct SplitZuweisung {
    static bool tun(Interpreter& ip, Term* node) {
        Term* sp = node->rarg;
        Var* z = Z::slot(ip, node->larg);
        Var* v = S::slot(ip, sp->larg);
        // A target that cannot take the count is the generic way's to
        // report, after its split.
        if (!z || !v || z->hat_vektor()) return false;
        const std::string& sep = sp->rarg->text;
        const int64_t k =
            wort::split_schneiden(ip, *v, variablen[VD_ZEILE].text, sep.empty() ? 0 : sep[0]);
        z->als_zahl(k);
        return true;
    }
};

// "n = v split sep" with a literal separator, n not v: the split cannot
// change the slot the count goes to.
bool split_zuweisung_form(const Term* t) {
    const Term* sp = t->rarg;
    if (!ist_op(sp, &wort::split) || !sp->larg || sp->larg->term_typ != VARIABLE || !sp->rarg ||
        sp->rarg->term_typ != TEXT)
        return false;
    return sp->larg->lokal != t->larg->lokal || sp->larg->izahl != t->larg->izahl;
}

const Bindung* split_zuweisung_bindung(const Term* t) {
    return nach_ziel(t->larg, [t](auto z) {
        return nach_ziel(t->rarg->larg, [](auto s) {
            return &ZuweisungGebunden<&SplitZuweisung<decltype(z), decltype(s)>::tun>::bindung;
        });
    });
}

// --- joins, sums of calls, printf

int32_t kette_gebunden(Lauf& lauf, Term* node, Term* result) {
    Interpreter& ip = als_interpreter(lauf);
    Term* glieder[Interpreter::max_glieder];
    size_t k;
    Term* blatt = glieder_sammeln(node->rarg, glieder, k);
    int32_t st = ip.kette_direkt(node->larg, blatt, glieder, k, result);
    if (st == Interpreter::GENERISCH) st = ip.kette(node->larg, node->rarg, result);
    return weiter(ip, st, node, result);
}

// "a + b" and "a - b" with a call among them: the right operand first, as
// the handler takes them; two integers are added here, any other pair goes
// on as the handler would go on. Into result; als_ganz puts an integer into
// *ganz (then 2) and any other value into *halter. A call operand is called
// directly, any other read by its bound way.
template <ZahlWert links, ZahlWert rechts, bool als_ganz>
[[gnu::always_inline]] inline int32_t plus_aufruf(Interpreter& ip, Term* node, Term* result,
                                                  int64_t* ganz, Halter* halter) {
    auto ziel = [&]() -> Term* {
        if constexpr (als_ganz)
            return &halter->machen();
        else
            return result;
    };
    const bool minus = node->izahl == 1;
    Halter R;
    int64_t b;
    const int32_t sr = rechts(ip, node->rarg, b, R);
    if (sr == 1) return 1;
    if (sr == 2) {
        Term* z = ziel();
        z->izahl = node->izahl;
        return ip.plus_nach_rechts(node->larg, *R, z, minus);
    }
    Halter L;
    int64_t a;
    const int32_t sl = links(ip, node->larg, a, L);
    if (sl == 1) return 1;
    if (sl == 2) {
        Term* z = ziel();
        z->izahl = node->izahl;
        if (minus && b == INT64_MIN) return ip.minus_grenzzahl(*L, z, node->larg);
        Term& r = R.machen();
        r.term_typ = IZAHL;
        r.izahl = minus ? umlauf_negativ(b) : b;
        return ip.plus_werte(*L, r, z, node->larg, false);
    }
    int64_t s;
    if (minus)
        ip.checked_sub(a, b, s);
    else
        ip.checked_add(a, b, s);
    if constexpr (als_ganz) {
        *ganz = s;
        return 2;
    }
    ergebnis_izahl(result, s);
    return 0;
}

template <ZahlWert links, ZahlWert rechts> struct PlusAufruf {
    static int32_t wert(Lauf& lauf, Term* node, Term* result) {
        Interpreter& ip = als_interpreter(lauf);
        return weiter(ip, plus_aufruf<links, rechts, false>(ip, node, result, nullptr, nullptr),
                      node, result);
    }
    // What wert would say around the sum.
    static int32_t ganz(Interpreter& ip, Term* node, int64_t& out, Halter& halter) {
        const int32_t st = plus_aufruf<links, rechts, true>(ip, node, nullptr, &out, &halter);
        if (st == 2) return 0;
        if (st != 0) return meldung(ip.protokoll, "src/osra", 702, " fehler bei wert\n");
        if (halter->term_typ != IZAHL) return 2;
        out = halter->izahl;
        return 0;
    }
    static constexpr Bindung bindung = [] {
        Bindung b = grund(&wert);
        b.ganz = &ganz;
        return b;
    }();
};

int32_t ganz_gebundener_weg(Interpreter& ip, Term* node, int64_t& out, Halter& halter) {
    return ganz_wert(ip, node, out, halter);
}

// The operand's way as an integer, taken straight where it is a checked call.
template <class F> const Bindung* nach_aufruf(const Term* t, F f) {
    if (t->bindung == &aufruf_fest_bindung)
        return f(std::integral_constant<ZahlWert, &Interpreter::aufruf_fest_ganz>{});
    return f(std::integral_constant<ZahlWert, &ganz_gebundener_weg>{});
}

const Bindung* plus_aufruf_bindung(const Term* t) {
    return nach_aufruf(t->larg, [t](auto l) {
        return nach_aufruf(t->rarg, [](auto r) {
            return &PlusAufruf<decltype(l)::value, decltype(r)::value>::bindung;
        });
    });
}

constexpr Bindung kette_bindung = grund(&kette_gebunden);

// "$ = v;" of a text variable, a statement: the text goes to the output as
// the handler's own shortcut sends it, without a value.
template <class Z> bool ausgabe_verworfen(Interpreter& ip, Term* t) {
    const Var* q = Z::slot(ip, t->rarg);
    if (!q || q->typ != V_TEXT) return false;
    ip.schreibe_ausgabe(q->text.data(), q->text.size());
    return true;
}

template <class Z>
constexpr Bindung ausgabe_bindung = [] {
    Bindung b = grund(&Interpreter::wert_operation);
    b.verworfen = &ausgabe_verworfen<Z>;
    return b;
}();

// printf by its plan, the value read by the way its kind names (a text
// through T, an integer through L), into buf (printf_puffer bytes): the
// length, or -1 where the handler must decide.
template <class T, class L> struct Printf {
    static int direkt(Interpreter& ip, Term* t, char* buf) {
        const auto* plan = static_cast<const PrintfPlan*>(t->larg->obj.get());
        PrintfWert w;
        if constexpr (!std::is_void_v<T>) {
            const std::string* s = T::text(ip, t->rarg);
            if (!s) return -1;
            w.art = PrintfWert::kette;
            w.text = s->c_str();
        } else {
            w.art = PrintfWert::ganz;
            if (!L::lesen(ip, t->rarg, w.izahl)) return -1;
        }
        return printf_eigen(*plan, w, buf);
    }
    static int32_t wert(Lauf& lauf, Term* node, Term* result) {
        Interpreter& ip = als_interpreter(lauf);
        char buf[printf_puffer];
        const int n = direkt(ip, node, buf);
        if (n < 0) return Interpreter::wert_operation(ip, node, result);
        ergebnis_text(result, std::string_view(buf, static_cast<size_t>(n)));
        return 0;
    }
    static bool stueck(Interpreter& ip, Term* t, Stueck& s, char*& frei) {
        const int n = direkt(ip, t, frei);
        if (n < 0) return false;
        s.p = frei;
        s.n = static_cast<size_t>(n);
        frei += n;
        return true;
    }
    static constexpr Bindung bindung = [] {
        Bindung b = grund(&wert);
        b.stueck = &stueck;
        return b;
    }();
};

const Bindung* printf_bindung(const Term* t, bool text) {
    if (text)
        return nach_textleser(t->rarg, [](auto r) { return &Printf<decltype(r), void>::bindung; });
    return nach_leser(t->rarg, [](auto r) { return &Printf<void, decltype(r)>::bindung; });
}

void anhaengen(std::string& out, const Stueck& s) {
    if (s.p)
        out.append(s.p, s.n);
    else
        text_anhaengen(out, s.zahl);
}

// --- the binder

// The fast table of an operator node, null for none.
const Bindung* form_finden(const Term* t) {
    const OpHandler h = t->handler;
    if (einfach(t->larg) && einfach(t->rarg)) {
        if (h == &wort::kleiner) return vergleich_bindung<Kleiner>(t);
        if (h == &wort::kl_gl) return vergleich_bindung<KlGl>(t);
        if (h == &wort::groesser) return vergleich_bindung<Groesser>(t);
        if (h == &wort::gr_gl) return vergleich_bindung<GrGl>(t);
        if (h == &wort::gleich) return vergleich_bindung<Gleich>(t);
        if (h == &wort::ungleich) return vergleich_bindung<Ungleich>(t);
        if (h == &wort::plus && ganz_form(t->larg) && ganz_form(t->rarg))
            return t->izahl == 1 ? summe_bindung<true>(t) : summe_bindung<false>(t);
    }
    // A sum of calls (the shape of most recursions): integers added without
    // a trip through the handler.
    if (h == &wort::plus && t->larg && t->rarg && (ist_aufruf(t->larg) || ist_aufruf(t->rarg)) &&
        (ist_aufruf(t->larg) || ganz_form(t->larg)) && (ist_aufruf(t->rarg) || ganz_form(t->rarg)))
        return plus_aufruf_bindung(t);
    if (h == &wort::zuweisung && t->larg && t->rarg && t->larg->term_typ == VARIABLE) {
        // "$", "$$" and POS write elsewhere.
        const bool vordefiniert = !t->larg->lokal && t->larg->izahl < VD_ANZAHL;
        if ((t->izahl == 2 || t->izahl == 3) && ganz_form(t->rarg) && !vordefiniert)
            return t->izahl == 2 ? plusgleich_bindung<false>(t) : plusgleich_bindung<true>(t);
        if (t->izahl == 0 && Interpreter::kette_laenge(t->rarg)) return &kette_bindung;
        if (t->izahl == 0 && !t->larg->lokal && t->larg->izahl == VD_AUSGABE &&
            t->rarg->term_typ == VARIABLE && !ist_uhrvariable(t->rarg))
            return t->rarg->lokal ? &ausgabe_bindung<Lokal> : &ausgabe_bindung<Global>;
        if (t->izahl == 0 && !vordefiniert && split_zuweisung_form(t))
            return split_zuweisung_bindung(t);
    }
    if (h == &wort::inkrement && (t->larg != nullptr) != (t->rarg != nullptr)) {
        const Term* op = t->larg ? t->larg : t->rarg;
        if (op->term_typ == VARIABLE) return inkrement_bindung(t);
    }
    if (len_form(t)) return len_bindung(t);
    if (h == &wort::printf && t->larg && t->larg->term_typ == TEXT) {
        const auto* plan = static_cast<const PrintfPlan*>(t->larg->obj.get());
        if (plan && plan->eigen && t->rarg &&
            (plan->zeichen == 's' ? text_form(t->rarg) : ganz_form(t->rarg)))
            return printf_bindung(t, plan->zeichen == 's');
    }
    return nullptr;
}

const Bindung* bindung_von(const Term* t, const Interpreter& ip) {
    const bool schnell = ip.schnellwege;
    // Every node the fast ways do not take evaluates by its kind.
    switch (t->term_typ) {
    case IZAHL:
        return schnell ? &literal_bindung : &bindung_generisch;
    case TEXT:
        return &text_bindung;
    case VARIABLE:
        if (!schnell || ist_uhrvariable(t)) return &bindung_generisch;
        return t->lokal ? &variable_bindung<Lokal> : &variable_bindung<Global>;
    case AUFRUF:
        if (!schnell) return &bindung_generisch;
        // A call the binder cannot check can only be refused.
        return ip.aufruf_fest(t) ? &aufruf_fest_bindung : &bindung_generisch;
    case OPERATION:
        if (Interpreter::form_verfehlt(t)) return &formfehler_bindung;
        if (schnell)
            if (const Bindung* b = form_finden(t)) return b;
        return &operation_generisch;
    default:
        return &bindung_generisch;
    }
}

void knoten_binden(Term* t, const Interpreter& ip) {
    if (t->term_typ == VARIABLE && !t->lokal && t->izahl >= 0 &&
        static_cast<uint64_t>(t->izahl) < variablen.size())
        t->global = &variablen[static_cast<size_t>(t->izahl)];
    t->bindung = bindung_von(t, ip);
    t->auswerter = t->bindung->wert;
}

// A literal format is taken apart once, on either way.
void printf_planen(Term* t) {
    if (t->handler == &wort::printf && t->larg && t->larg->term_typ == TEXT && !t->larg->obj) {
        auto plan = std::make_shared<PrintfPlan>();
        if (printf_zerlegen(t->larg->text.c_str(), *plan)) t->larg->obj = std::move(plan);
    }
}

// Children first: a shape may rest on the table bound to a child.
void term_binden(Term* t, const Interpreter& ip) {
    if (!t) return;
    if ((t->term_typ == TERMLIST || t->term_typ == AUFRUF) && t->obj)
        for (Term& item : *t->termlist()) term_binden(&item, ip);
    if (t->term_typ == OPERATION) {
        term_binden(t->larg, ip);
        term_binden(t->rarg, ip);
        printf_planen(t);
    }
    knoten_binden(t, ip);
}

void anw_binden(Anw* a, const Interpreter& ip) {
    if (!a) return;
    for (Anw* s : a->block) anw_binden(s, ip);
    anw_binden(a->anw1, ip);
    anw_binden(a->anw2, ip);
    term_binden(a->init, ip);
    term_binden(a->term, ip);
    term_binden(a->schritt, ip);
}

} // namespace

void Interpreter::binden() {
    for (Anw& a : programm) anw_binden(&a, *this);
    anw_binden(prolog_anw, *this);
    anw_binden(epilog_anw, *this);
    for (FunctionDef& f : funktionen) {
        f.rahmen_groesse = std::max<size_t>(f.nparam + 1, f.lokale.size());
        anw_binden(f.rumpf, *this);
    }
}

const std::string* Interpreter::text_direkt(Term* t) {
    if (t->term_typ == TEXT) return &t->text;
    if (t->term_typ == VARIABLE) {
        if (ist_uhrvariable(t)) return nullptr;
        const Var* v = slot_von(*this, t);
        return v && v->typ == V_TEXT ? &v->text : nullptr;
    }
    return element_direkt(t);
}

size_t Interpreter::kette_laenge(const Term* rarg) {
    size_t n = 0;
    for (const Term* g = rarg; ist_glied(g); g = g->larg) ++n;
    return n <= max_glieder ? n : 0;
}

// "v = a + b + c": the operands are evaluated in the order the nested "+"
// handlers evaluate them (c, b, then a), then joined from the left into one
// reused value. When a is the target itself (an append) or the target is
// "$", a's text is lent to the join instead of copied, so an append grows
// the variable's own text.
int32_t Interpreter::kette(Term* ziel, Term* rarg, Term* result) {
    Term* glieder[max_glieder];
    size_t k;
    Term* blatt = glieder_sammeln(rarg, glieder, k);

    const size_t basis = halde_belegt;
    while (halde.size() < basis + k + 1) halde.push_back(std::make_unique<Term>());
    halde_belegt = basis + k + 1;
    struct Zurueck {
        Interpreter& ip;
        size_t basis;
        ~Zurueck() {
            for (size_t i = basis; i < ip.halde_belegt; ++i)
                if (ip.halde[i]->obj) ip.halde[i]->obj.reset();
            ip.halde_belegt = basis;
        }
    } zurueck{*this, basis};
    Term& acc = *halde[basis];
    auto R = [&](size_t j) -> Term& { return *halde[basis + 1 + j]; };

    // A failure inside link j passes through the j + 1 evaluations above it.
    auto kette_fehler = [&](size_t j) {
        for (size_t i = 0; i <= j; ++i) meldung(protokoll, "src/osra", 702, " fehler bei wert\n");
        return meldung(protokoll, "src/osra", 1991, " zuweisungslieferant fehler\n");
    };
    for (size_t j = 0; j < k; ++j) {
        Term& r = R(j);
        r.leeren();
        if (wert(glieder[j]->rarg, &r) != 0) return kette_fehler(j);
    }

    // The first operand: lent when the join ends in the target or in "$".
    Var* geliehen = nullptr;
    const bool ausgabe_ziel = ziel->lokal == 0 && ziel->izahl == VD_AUSGABE;
    // "$$" and POS write elsewhere: they never take the joined text.
    const bool eigenes_ziel =
        !(ziel->lokal == 0 &&
          (ziel->izahl == VD_AUSGABE || ziel->izahl == VD_PROTOKOLL || ziel->izahl == VD_POS));
    if (blatt->term_typ == VARIABLE && !ist_uhrvariable(blatt) &&
        (ausgabe_ziel ||
         (eigenes_ziel && blatt->lokal == ziel->lokal && blatt->izahl == ziel->izahl))) {
        Var* v = var_von(blatt->lokal, blatt->izahl);
        if (v && v->typ == V_TEXT && !v->hat_vektor()) geliehen = v;
    }
    size_t laenge_vorher = 0;
    if (geliehen) {
        acc.term_typ = TEXT;
        acc.text.swap(geliehen->text);
        laenge_vorher = acc.text.size();
        // Only "$" copies the lent text.
        if (ausgabe_ziel) bytes_zaehlen(laenge_vorher);
    } else {
        acc.leeren();
        if (wert(blatt, &acc) != 0) return kette_fehler(k - 1);
        text_zaehlen(acc);
    }
    auto zurueckgeben = [&]() {
        if (!geliehen) return;
        acc.text.resize(laenge_vorher);
        geliehen->text.swap(acc.text);
        geliehen = nullptr;
    };

    for (size_t j = k; j-- > 0;) {
        if (plus_werte(acc, R(j), &acc, glieder[j]->larg, false) != 0) {
            zurueckgeben();
            return kette_fehler(j);
        }
    }

    if (geliehen && !ausgabe_ziel) {
        // The append: the joined text becomes the variable's own.
        geliehen->text.swap(acc.text);
        geliehen = nullptr;
        ergebnis_izahl(result, 0);
        return 0;
    }
    int32_t st = zuweisung_speichern(ziel, acc, 0, result);
    zurueckgeben();
    return st;
}

// A join whose operands are all read in place (texts, integers, printf of
// them) has nothing to evaluate and cannot fail: it is written straight into
// the output block or into the target's own text. Anything else, and a
// target that is also read after the first operand, goes the long way.
int32_t Interpreter::kette_direkt(Term* ziel, Term* blatt, Term** glieder, size_t k, Term* result) {
    Stueck st[max_glieder + 1];
    char formatiert[(max_glieder + 1) * printf_puffer];
    char* frei = formatiert;
    if (!blatt->bindung->stueck(*this, blatt, st[0], frei)) return GENERISCH;
    for (size_t j = 0; j < k; ++j) {
        Term* g = glieder[k - 1 - j]->rarg;
        if (!g->bindung->stueck(*this, g, st[j + 1], frei)) return GENERISCH;
    }
    const size_t n = k + 1;
    // Joined from the left, two numbers would add up instead.
    if (!st[0].p && !st[1].p) return GENERISCH;
    // An append copies everything but the target's own text.
    auto kopiert_zaehlen = [&](size_t von) {
        if (schritt_grenze)
            for (size_t i = von; i < n; ++i)
                if (st[i].p) bytes_zaehlen(st[i].n);
    };

    if (ziel->lokal == 0 && ziel->izahl == VD_AUSGABE) {
        kopiert_zaehlen(0);
        schreibe_stuecke(st, n);
        return 0;
    }
    if (ziel->lokal == 0 && (ziel->izahl == VD_PROTOKOLL || ziel->izahl == VD_POS))
        return GENERISCH;
    Var* z = slot_von(*this, ziel);
    if (!z || z->hat_vektor()) return GENERISCH;
    std::string& text = z->text;
    const bool weiter = st[0].p && st[0].p == text.data();
    for (size_t i = 1; i < n; ++i)
        if (st[i].p == text.data()) return GENERISCH;
    kopiert_zaehlen(weiter ? 1 : 0);
    if (!weiter) text.clear();
    for (size_t i = weiter ? 1 : 0; i < n; ++i) anhaengen(text, st[i]);
    z->als_text();
    ergebnis_izahl(result, 0);
    return 0;
}
