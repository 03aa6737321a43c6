// Fast paths bound at parse time ("src/osra"): after the parse, binden walks
// every tree and marks the nodes whose shape it knows - a comparison or a sum
// of two integer operands, "+=" and "++" on a variable, a join assigned to a
// variable or to "$", "len" of a text, printf of a literal format - and
// prepares literal printf formats. At run time a
// marked node checks the kinds it needs and otherwise takes its generic
// handler, so the bytes, messages and error chains stay those of the handler.
#include "osra/ganz_lesen.h"
#include "osra/interpreter.h"
#include "osra/kurzkopie.h"
#include "osra/printf_format.h"

#include "blockausgabe.h"
#include "osra/kern.h"

#include <algorithm>
#include <charconv>
#include <cstring>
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

// An integer literal, a variable that may hold an integer, or the length of
// a text read in place (bound before its parent, as children are).
bool ganz_form(const Term* t) {
    return t && (t->term_typ == IZAHL || (t->term_typ == VARIABLE && !ist_uhrvariable(t)) ||
                 (t->term_typ == OPERATION && t->schnell == S_LEN));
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

bool ist_aufruf(const Term* t) {
    return t->term_typ == AUFRUF;
}

bool einfach(const Term* t) {
    return ganz_form(t) || text_form(t);
}


void term_binden(Term* t, bool schnell);

void anw_binden(Anw* a, bool schnell) {
    if (!a) return;
    for (Anw* s : a->block) anw_binden(s, schnell);
    anw_binden(a->anw1, schnell);
    anw_binden(a->anw2, schnell);
    term_binden(a->init, schnell);
    term_binden(a->term, schnell);
    term_binden(a->schritt, schnell);
}

// A literal format is taken apart once, on either way.
void printf_planen(Term* t) {
    if (t->handler == &wort::printf && t->larg && t->larg->term_typ == TEXT && !t->larg->obj) {
        auto plan = std::make_shared<PrintfPlan>();
        if (printf_zerlegen(t->larg->text.c_str(), *plan)) t->larg->obj = std::move(plan);
    }
}

void form_finden(Term* t);
void knoten_binden(Term* t);

// Children first: a shape may rest on the shape found for a child.
void term_binden(Term* t, bool schnell) {
    if (!t) return;
    if ((t->term_typ == TERMLIST || t->term_typ == AUFRUF) && t->obj)
        for (Term& item : *t->termlist()) term_binden(&item, schnell);
    if (t->term_typ == OPERATION) {
        term_binden(t->larg, schnell);
        term_binden(t->rarg, schnell);
        printf_planen(t);
        if (schnell) form_finden(t);
    }
    knoten_binden(t);
}

// The fast path of an operator node, tagged in t->schnell.
void form_finden(Term* t) {
    const bool zwei_einfach = einfach(t->larg) && einfach(t->rarg);
    if (zwei_einfach) {
        static const struct {
            OpHandler h;
            SchnellArt art;
        } vergleiche[] = {
            {&wort::kleiner, S_KLEINER_GANZ},   {&wort::kl_gl, S_KL_GL_GANZ},
            {&wort::groesser, S_GROESSER_GANZ}, {&wort::gr_gl, S_GR_GL_GANZ},
            {&wort::gleich, S_GLEICH_GANZ},     {&wort::ungleich, S_UNGLEICH_GANZ},
        };
        for (const auto& v : vergleiche)
            if (t->handler == v.h) t->schnell = v.art;
        if (t->handler == &wort::plus && ganz_form(t->larg) && ganz_form(t->rarg))
            t->schnell = t->izahl == 0 ? S_PLUS_GANZ : S_MINUS_GANZ;
    }
    // A sum of calls (the shape of most recursions): integers added without
    // a trip through the handler.
    if (t->handler == &wort::plus && t->schnell == S_KEINER && t->larg && t->rarg &&
        (ist_aufruf(t->larg) || ist_aufruf(t->rarg)) &&
        (ist_aufruf(t->larg) || ganz_form(t->larg)) && (ist_aufruf(t->rarg) || ganz_form(t->rarg)))
        t->schnell = S_PLUS_AUFRUF;
    if (t->handler == &wort::zuweisung && t->larg && t->rarg && t->larg->term_typ == VARIABLE) {
        if ((t->izahl == 2 || t->izahl == 3) && ganz_form(t->rarg))
            t->schnell = t->izahl == 2 ? S_PLUSGLEICH : S_MINUSGLEICH;
        if (t->izahl == 0 && Interpreter::kette_laenge(t->rarg)) t->schnell = S_KETTE;
    }
    if (t->handler == &wort::inkrement && (t->larg != nullptr) != (t->rarg != nullptr)) {
        const Term* op = t->larg ? t->larg : t->rarg;
        if (op->term_typ == VARIABLE) t->schnell = S_INKREMENT;
    }
    if (t->handler == &wort::len && !t->larg && text_form(t->rarg)) t->schnell = S_LEN;
    if (t->handler == &wort::printf && t->larg && t->larg->term_typ == TEXT) {
        const auto* plan = static_cast<const PrintfPlan*>(t->larg->obj.get());
        if (plan && plan->eigen && t->rarg &&
            (plan->zeichen == 's' ? text_form(t->rarg) : ganz_form(t->rarg)))
            t->schnell = S_PRINTF;
    }
}

} // namespace

void Interpreter::binden() {
    for (Anw& a : programm) anw_binden(&a, schnellwege);
    anw_binden(prolog_anw, schnellwege);
    anw_binden(epilog_anw, schnellwege);
    for (FunctionDef& f : funktionen) anw_binden(f.rumpf, schnellwege);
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

namespace {

// printf by its plan, the value read in place, into buf (printf_puffer
// bytes): the length, or -1 where the handler must decide.
int printf_direkt(Interpreter& ip, Term* t, char* buf) {
    const auto* plan = static_cast<const PrintfPlan*>(t->larg->obj.get());
    PrintfWert w;
    if (plan->zeichen == 's') {
        const std::string* s = ip.text_direkt(t->rarg);
        if (!s) return -1;
        w.art = PrintfWert::kette;
        w.text = s->c_str();
    } else {
        w.art = PrintfWert::ganz;
        if (!ganz_lesen(ip, t->rarg, w.izahl)) return -1;
    }
    return printf_eigen(*plan, w, buf);
}

// One operand of a join, read without evaluating it: a text (p set) or an
// integer.
struct Stueck {
    const char* p;
    size_t n;
    int64_t zahl;
};

// A printf result is formatted into frei, which moves on behind it.
bool stueck_lesen(Interpreter& ip, Term* t, Stueck& s, char*& frei) {
    if (t->term_typ == OPERATION && t->schnell == S_PRINTF) {
        const int n = printf_direkt(ip, t, frei);
        if (n < 0) return false;
        s.p = frei;
        s.n = static_cast<size_t>(n);
        frei += n;
        return true;
    }
    if (const std::string* x = ip.text_direkt(t)) {
        s.p = x->data();
        s.n = x->size();
        return true;
    }
    s.p = nullptr;
    return ganz_lesen(ip, t, s.zahl);
}

void anhaengen(std::string& out, const Stueck& s) {
    if (s.p)
        out.append(s.p, s.n);
    else
        text_anhaengen(out, s.zahl);
}

} // namespace

int32_t Interpreter::bedingung_schnell(Term* t) {
    if (!t || t->schnell < S_KLEINER_GANZ || t->schnell > S_UNGLEICH_GANZ) return GENERISCH;
    int64_t a, b;
    if (!ganz_lesen(*this, t->larg, a) || !ganz_lesen(*this, t->rarg, b)) {
        const std::string* l = text_direkt(t->larg);
        const std::string* r = l ? text_direkt(t->rarg) : nullptr;
        if (!r) return GENERISCH;
        if (t->schnell == S_GLEICH_GANZ) return text_gleich(*l, *r);
        a = text_ordnung(*l, *r);
        b = 0;
    }
    return vergleich_entscheiden(t->schnell, a, b);
}

namespace {

// The evaluations bound to nodes of known shape. Each checks the kinds it
// needs and otherwise hands the node to its generic evaluation, which then
// finds everything as it was; a failure of its own ends as the generic
// evaluation would end it.
int32_t weiter(Interpreter& ip, int32_t st, Term* node, Term* result) {
    if (st == Interpreter::GENERISCH) return Interpreter::wert_operation(ip, node, result);
    if (st != 0) return meldung(ip.protokoll, "src/osra", 702, " fehler bei wert\n");
    return 0;
}

int32_t vergleich_gebunden(Interpreter& ip, Term* node, Term* result) {
    const int32_t w = ip.bedingung_schnell(node);
    if (w == Interpreter::GENERISCH) return Interpreter::wert_operation(ip, node, result);
    result->term_typ = BOOL;
    result->izahl = w;
    return 0;
}

// An integer read without a value of its own, the generic way where the
// operands' kinds do not allow it.
template <bool (*lesen)(Interpreter&, Term*, int64_t&)>
int32_t ganz_gebunden(Interpreter& ip, Term* node, Term* result) {
    int64_t n;
    if (!lesen(ip, node, n)) return Interpreter::wert_operation(ip, node, result);
    result->term_typ = IZAHL;
    result->izahl = n;
    return 0;
}

int32_t plusgleich_gebunden(Interpreter& ip, Term* node, Term* result) {
    return weiter(ip, ip.plusgleich_versuch(node, result), node, result);
}

int32_t inkrement_gebunden(Interpreter& ip, Term* node, Term* result) {
    return weiter(ip, ip.inkrement_versuch(node, result), node, result);
}

int32_t kette_gebunden(Interpreter& ip, Term* node, Term* result) {
    Term* glieder[Interpreter::max_glieder];
    size_t k;
    Term* blatt = glieder_sammeln(node->rarg, glieder, k);
    int32_t st = ip.kette_direkt(node->larg, blatt, glieder, k, result);
    if (st == Interpreter::GENERISCH) st = ip.kette(node->larg, node->rarg, result);
    return weiter(ip, st, node, result);
}

int32_t plus_aufruf_gebunden(Interpreter& ip, Term* node, Term* result) {
    return weiter(ip, ip.plus_aufruf(node, result, nullptr, nullptr), node, result);
}

int32_t printf_gebunden(Interpreter& ip, Term* node, Term* result) {
    char buf[printf_puffer];
    const int n = printf_direkt(ip, node, buf);
    if (n < 0) return Interpreter::wert_operation(ip, node, result);
    result->term_typ = TEXT;
    result->text.assign(buf, static_cast<size_t>(n));
    return 0;
}

int32_t ganz_literal(Interpreter&, Term* node, Term* result) {
    result->term_typ = node->term_typ;
    result->izahl = node->izahl;
    return 0;
}

int32_t text_literal(Interpreter&, Term* node, Term* result) {
    result->term_typ = TEXT;
    result->text = node->text;
    return 0;
}

Auswerter schnell_auswerter(uint8_t art) {
    switch (art) {
    case S_KLEINER_GANZ:
    case S_KL_GL_GANZ:
    case S_GROESSER_GANZ:
    case S_GR_GL_GANZ:
    case S_GLEICH_GANZ:
    case S_UNGLEICH_GANZ:
        return &vergleich_gebunden;
    case S_PLUS_GANZ:
    case S_MINUS_GANZ:
        return &ganz_gebunden<ganz_direkt>;
    case S_PLUSGLEICH:
    case S_MINUSGLEICH:
        return &plusgleich_gebunden;
    case S_INKREMENT:
        return &inkrement_gebunden;
    case S_KETTE:
        return &kette_gebunden;
    case S_PLUS_AUFRUF:
        return &plus_aufruf_gebunden;
    case S_LEN:
        return &ganz_gebunden<ganz_lesen>;
    case S_PRINTF:
        return &printf_gebunden;
    default:
        return &Interpreter::wert_operation;
    }
}

void knoten_binden(Term* t) {
    switch (t->term_typ) {
    case IZAHL:
    case BOOL:
    case FUNKTION:
        t->auswerter = &ganz_literal;
        break;
    case TEXT:
        t->auswerter = &text_literal;
        break;
    case VARIABLE:
        t->auswerter = &Interpreter::wert_var;
        if (!t->lokal && t->izahl >= 0 && static_cast<uint64_t>(t->izahl) < variablen.size())
            t->global = &variablen[static_cast<size_t>(t->izahl)];
        break;
    case AUFRUF:
        t->auswerter = &Interpreter::wert_aufruf;
        break;
    case OPERATION:
        t->auswerter = schnell_auswerter(t->schnell);
        break;
    default:
        break;
    }
}

} // namespace

// "a + b" and "a - b" with a call among them: the right operand first, as
// the handler takes them; two integers are added here, any other pair goes
// on as the handler would go on.
int32_t Interpreter::plus_aufruf(Term* node, Term* result, int64_t* ganz, Halter* halter) {
    const bool minus = node->izahl == 1;
    Halter R;
    int64_t b;
    const int32_t sr = ganz_wert(*this, node->rarg, b, R);
    if (sr == 1) return 1;
    if (!result && sr == 2) result = &halter->machen();
    if (sr == 2) {
        result->izahl = node->izahl;
        return plus_nach_rechts(node->larg, *R, result, minus);
    }
    if (minus) b = umlauf_negativ(b);
    Halter L;
    int64_t a;
    const int32_t sl = ganz_wert(*this, node->larg, a, L);
    if (sl == 1) return 1;
    if (sl == 2) {
        if (!result) result = &halter->machen();
        result->izahl = node->izahl;
        Term& r = R.machen();
        r.term_typ = IZAHL;
        r.izahl = b;
        return plus_werte(*L, r, result, node->larg, false);
    }
    int64_t s;
    checked_add(a, b, s);
    if (!result) {
        *ganz = s;
        return 2;
    }
    result->term_typ = IZAHL;
    result->izahl = s;
    return 0;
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
        !(ziel->lokal == 0 && (ziel->izahl == VD_AUSGABE || ziel->izahl == VD_PROTOKOLL ||
                               ziel->izahl == VD_POS));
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
        result->term_typ = IZAHL;
        result->izahl = 0;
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
    if (!stueck_lesen(*this, blatt, st[0], frei)) return GENERISCH;
    for (size_t j = 0; j < k; ++j)
        if (!stueck_lesen(*this, glieder[k - 1 - j]->rarg, st[j + 1], frei)) return GENERISCH;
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
        // The temporary output stream cuts the whole text at its first NUL.
        if (senke && (aus || !aus_stream)) {
            for (size_t i = 0; i < n; ++i) {
                const char* p = st[i].p;
                size_t laenge = st[i].n;
                char b[24];
                if (!p) {
                    auto r = std::to_chars(b, b + sizeof b, st[i].zahl);
                    p = b;
                    laenge = static_cast<size_t>(r.ptr - b);
                }
                if (laenge <= 16 && laenge <= senke->platz()) {
                    kurz_kopieren(senke->zeiger(), p, laenge);
                    senke->vorruecken(laenge);
                } else {
                    senke->anhaengen(p, laenge);
                }
            }
            return 0;
        }
        ausgabe_puffer.clear();
        for (size_t i = 0; i < n; ++i) anhaengen(ausgabe_puffer, st[i]);
        schreibe_ausgabe(ausgabe_puffer.data(), ausgabe_puffer.size());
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
    z->typ = V_TEXT;
    result->term_typ = IZAHL;
    result->izahl = 0;
    return 0;
}
