// Comparison and logic operators ("src/osra"): "==", "!=", "<", "<=", ">",
// ">=", "&&", "||" and "!". Results are BOOL; fractions are compared through
// exact 128-bit cross products.
#include "osra/wort.h"
#include "osra/kern.h"

#include <cmath>
#include <cstring>
#include <ostream>

namespace {

// Each value indexes its row in meldungen, so the order here must match the table's rows;
// vergleich's switch also uses it to pick which three-way results count as true.
enum Art { UNGLEICH, KLEINER, KL_GL, GROESSER, GR_GL };

// The operands' shape is the word table's (wortliste.cpp).
struct Meldungen {
    // Message numbers: links and rechts are reported when evaluating that operand fails, paar
    // (with paar_text) when vergleiche refuses the pair of types.
    long links, rechts, paar;
    const char* paar_text;
};

// Rows are indexed by Art, so they must stay in the order UNGLEICH, KLEINER, KL_GL, GROESSER,
// GR_GL.
const Meldungen meldungen[] = {
    {2460, 2461, 2481, " Operanden fehler bei ungleich \n"},
    {2488, 2489, 2510, " Operanden fehler bei kleiner "},
    {2517, 2518, 2539, " Operanden fehler bei kl_gl \n"},
    {2546, 2547, 2568, " Operanden fehler bei groesser \n"},
    {2575, 2576, 2597, " Operanden fehler bei gr_gl \n"},
};

// drei_f returns this when a NaN is involved. Only "!=" then yields true (2 != 0); "<", "<=", ">"
// and ">=" test for -1, 0 or 1 and all yield false.
constexpr int UNGEORDNET = 2;

// Uses only operator<, so it also works for the __int128 cross products; the result is always -1,
// 0 or 1.
template <class T> int drei(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int drei_f(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return UNGEORDNET;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A one-byte text takes part in numeric comparisons as a number; longer texts do not.
bool ein_byte(const Term& t) {
    return t.term_typ == TEXT && t.text.size() == 1;
}
// The byte is read as signed char, so a byte above 127 gives a negative value.
int64_t signiert(const Term& t) {
    return static_cast<signed char>(t.text[0]);
}

// Three-way comparison of the pairs the ordering operators accept; false
// for a pair they refuse.
bool vergleiche(const Term& l, const Term& r, bool ungleich, int& cmp) {
    const uint32_t a = l.term_typ, b = r.term_typ;
    using i128 = __int128;
    if (a == IZAHL && b == IZAHL) return cmp = drei(l.izahl, r.izahl), true;
    if (a == IZAHL && b == FZAHL) return cmp = drei_f(static_cast<double>(l.izahl), r.fzahl), true;
    // An integer against a fraction compares izahl*nenner with zaehler. For example, 1 against 3/2
    // compares 2 with 3 and gives -1. A product of two 64-bit values fits in 128 bits, so it
    // cannot overflow.
    if (a == IZAHL && b == RZAHL)
        return cmp = drei(i128(l.izahl) * r.rzahl.nenner, i128(r.rzahl.zaehler)), true;
    if (a == IZAHL && b == BYTE) return cmp = drei(l.izahl, int64_t(r.byte)), true;
    if (a == IZAHL && ein_byte(r)) return cmp = drei(l.izahl, signiert(r)), true;
    if (a == RZAHL && b == IZAHL)
        return cmp = drei(i128(l.rzahl.zaehler), i128(l.rzahl.nenner) * r.izahl), true;
    if (a == FZAHL && b == IZAHL) return cmp = drei_f(l.fzahl, static_cast<double>(r.izahl)), true;
    if (a == FZAHL && b == FZAHL) return cmp = drei_f(l.fzahl, r.fzahl), true;
    if (a == RZAHL && b == RZAHL) {
        // For "!=", two fractions are refused, which produces the pair message instead of a
        // result.
        if (ungleich) return false;
        // a/b against c/d compares a*d with b*c. For example, 1/3 against 1/2 compares 2 with 3
        // and gives -1.
        cmp = drei(i128(l.rzahl.zaehler) * r.rzahl.nenner, i128(l.rzahl.nenner) * r.rzahl.zaehler);
        return true;
    }
    if (a == BYTE && b == IZAHL) return cmp = drei(int64_t(l.byte), r.izahl), true;
    if (a == BYTE && ein_byte(r)) return cmp = drei(int64_t(l.byte), signiert(r)), true;
    if (ein_byte(l) && b == IZAHL) return cmp = drei(signiert(l), r.izahl), true;
    return false;
}

// A text variable compared with something that cannot change it (a literal
// or another variable) lends its text to the comparison instead of being
// copied: the input line is compared on every line.
struct Leihe {
    std::string* quelle = nullptr;
    Term* term = nullptr;
    // Runs on every return path, so the lent text always goes back to its variable. Because lr is
    // declared after ll, it is given back first.
    ~Leihe() {
        if (quelle) quelle->swap(term->text);
    }
};

// Lending the left side is allowed only when the right node is no operation or call, since
// evaluating one could read or change the variable while its text is lent out.
bool ohne_wirkung(const Term* t) {
    return t->term_typ != OPERATION && t->term_typ != AUFRUF;
}

// Only these nodes go through ip.wert. Any other node, such as a literal, is used in place without
// a copy.
bool ist_ausdruck(const Term* t) {
    return t->term_typ == OPERATION || t->term_typ == AUFRUF || t->term_typ == VARIABLE;
}

// Normal form of one side of "==".
void normiere(Term& t) {
    if (ein_byte(t)) {
        t.izahl = signiert(t);
        t.term_typ = IZAHL;
    } else if (t.term_typ == RZAHL && t.rzahl.nenner == 1) {
        t.izahl = t.rzahl.zaehler;
        t.term_typ = IZAHL;
    } else if (t.term_typ == BOOL) {
        t.term_typ = IZAHL;
    } else if (t.term_typ == BYTE) {
        t.izahl = t.byte;
        t.term_typ = IZAHL;
    }
}

double als_double(Bruch b) {
    return static_cast<double>(b.zaehler) / static_cast<double>(b.nenner);
}

// Lends the text of a plain text variable node, or of a string-vector
// element indexed by a literal or a variable, to t (given back when the
// Leihe ends); false when the node is anything else.
bool leihe_text_von(Lauf& ip, Term* node, Term& t, Leihe& l, const Leihe* andere = nullptr) {
    std::string* quelle = nullptr;
    if (node->term_typ == VARIABLE) {
        // A clock variable is never lent; the caller evaluates it through ip.wert instead.
        if (ist_uhrvariable(node)) return false;
        Var* v = ip.var_von(node->lokal, node->izahl);
        if (!v || v->typ != V_TEXT) return false;
        quelle = &v->text;
    } else {
        quelle = ip.element_direkt(node);
        if (!quelle) return false;
    }
    t.term_typ = TEXT;
    // When both sides name the same text, the variable already holds the swapped-out contents, so
    // the right side copies the text the left side borrowed.
    if (andere && andere->quelle == quelle) { // the same text on both sides
        t.text = andere->term->text;
        return true;
    }
    // Swapping moves the text without copying it. The Leihe's destructor swaps it back.
    t.text.swap(*quelle);
    l.quelle = quelle;
    l.term = &t;
    return true;
}

} // namespace

int Lauf::text_ordnung(const std::string& l, const std::string& r) {
    // Only the bytes up to the shorter length are counted.
    bytes_zaehlen(std::min(l.size(), r.size()));
    // Two single-byte texts compare as signed, so "\x80" sorts before "A" (-128 < 65). Longer
    // texts go through memcmp, which compares bytes as unsigned.
    if (l.size() == 1 && r.size() == 1) {
        const int a = static_cast<signed char>(l[0]), b = static_cast<signed char>(r[0]);
        return a < b ? -1 : a > b;
    }
    const int c = std::memcmp(l.data(), r.data(), std::min(l.size(), r.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    // When one text is a prefix of the other, the shorter sorts first: "ab" < "abc".
    return l.size() < r.size() ? -1 : l.size() > r.size();
}

bool Lauf::text_gleich(const std::string& l, const std::string& r) {
    bytes_zaehlen(std::min(l.size(), r.size()));
    return l == r;
}

namespace wort {

int32_t gleich(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term l, r;
    Leihe ll, lr;
    // The left side is lent only when the right has no side effects; otherwise it is evaluated. An
    // evaluation failure returns 1 with no message from this function.
    if (!(ohne_wirkung(rarg) && leihe_text_von(ip, larg, l, ll)) && ip.wert(larg, &l) != 0)
        return 1;
    // The right side can always be lent. Passing &ll lets it detect that both sides name the same
    // text.
    if (!leihe_text_von(ip, rarg, r, lr, &ll) && ip.wert(rarg, &r) != 0) return 1;
    // Texts on both sides compare by bytes. A longer text against a number is not normalized and
    // ends in the operand message.
    if (l.term_typ == TEXT && r.term_typ == TEXT) {
        ergebnis_bool(result, ip.text_gleich(l.text, r.text));
        return 0;
    }
    normiere(l);
    normiere(r);
    const uint32_t a = l.term_typ, b = r.term_typ;
    bool w;
    if (a == IZAHL && b == IZAHL)
        w = l.izahl == r.izahl;
    else if (a == IZAHL && b == RZAHL)
        w = r.rzahl.nenner == 1 && r.rzahl.zaehler == l.izahl;
    else if (a == RZAHL && b == IZAHL)
        w = l.rzahl.nenner == 1 && l.rzahl.zaehler == r.izahl;
    else if (a == IZAHL && b == FZAHL)
        w = static_cast<double>(l.izahl) == r.fzahl;
    else if (a == FZAHL && b == IZAHL)
        w = l.fzahl == static_cast<double>(r.izahl);
    else if (a == RZAHL && b == RZAHL)
        w = l.rzahl.zaehler == r.rzahl.zaehler && l.rzahl.nenner == r.rzahl.nenner;
    else if (a == RZAHL && b == FZAHL)
        w = als_double(l.rzahl) == r.fzahl;
    else if (a == FZAHL && b == RZAHL)
        w = l.fzahl == als_double(r.rzahl);
    else if (a == FZAHL && b == FZAHL)
        w = l.fzahl == r.fzahl;
    else
        return meldung(ip.protokoll, "src/osra", 2454, " Operanden fehler bei gleich \n");
    ergebnis_bool(result, w);
    return 0;
}

namespace {

int32_t vergleich(Lauf& ip, Term* larg, Term* rarg, Term* result, int art) {
    const Meldungen& m = meldungen[art];
    Term lw, rw;
    const Term* l = larg;
    const Term* r = rarg;
    Leihe ll, lr;
    // A literal stays as its own node (l = larg), with no copy made.
    if (ohne_wirkung(rarg) && leihe_text_von(ip, larg, lw, ll)) {
        l = &lw;
    } else if (ist_ausdruck(larg)) {
        if (ip.wert(larg, &lw) != 0) return meldung(ip.protokoll, "src/osra", m.links, "\n");
        l = &lw;
    }
    if (leihe_text_von(ip, rarg, rw, lr, &ll)) {
        r = &rw;
    } else if (ist_ausdruck(rarg)) {
        if (ip.wert(rarg, &rw) != 0) return meldung(ip.protokoll, "src/osra", m.rechts, "\n");
        r = &rw;
    }
    int cmp = 0;
    if (l->term_typ == TEXT && r->term_typ == TEXT) {
        cmp = ip.text_ordnung(l->text, r->text);
    } else if (!vergleiche(*l, *r, art == UNGLEICH, cmp)) {
        // For "<" only, the message also writes both type codes and returns 1 itself.
        if (art == KLEINER) {
            *ip.protokoll << "src/osra" << m.paar << m.paar_text << l->term_typ << " "
                          << r->term_typ << "\n";
            return 1;
        }
        return meldung(ip.protokoll, "src/osra", m.paar, m.paar_text);
    }
    bool w = false;
    // Example: with cmp == 2 (a NaN), only UNGLEICH gives true.
    switch (art) {
    case UNGLEICH:
        w = cmp != 0;
        break;
    case KLEINER:
        w = cmp == -1;
        break;
    case KL_GL:
        w = cmp == -1 || cmp == 0;
        break;
    case GROESSER:
        w = cmp == 1;
        break;
    case GR_GL:
        w = cmp == 1 || cmp == 0;
        break;
    }
    ergebnis_bool(result, w);
    return 0;
}

} // namespace

int32_t ungleich(Lauf& ip, Term* l, Term* r, Term* e) {
    return vergleich(ip, l, r, e, UNGLEICH);
}
int32_t kleiner(Lauf& ip, Term* l, Term* r, Term* e) {
    return vergleich(ip, l, r, e, KLEINER);
}
int32_t kl_gl(Lauf& ip, Term* l, Term* r, Term* e) {
    return vergleich(ip, l, r, e, KL_GL);
}
int32_t groesser(Lauf& ip, Term* l, Term* r, Term* e) {
    return vergleich(ip, l, r, e, GROESSER);
}
int32_t gr_gl(Lauf& ip, Term* l, Term* r, Term* e) {
    return vergleich(ip, l, r, e, GR_GL);
}

namespace {

int32_t logik(Lauf& ip, Term* larg, Term* rarg, Term* result, bool und) {
    // The message numbers depend on the operator: UND uses 2606 to 2613, ODER uses 2624 to 2631.
    const long nr_l = und ? 2606 : 2624, nr_lt = und ? 2608 : 2626, nr_r = und ? 2611 : 2629,
               nr_rt = und ? 2613 : 2631;
    const char* typtext = und ? " Operanden fehler bei UND\n" : " Operanden fehler bei ODER\n";
    Term w;
    const Term* l = larg;
    if (ist_ausdruck(larg)) {
        if (ip.wert(larg, &w) != 0) return meldung(ip.protokoll, "src/osra", nr_l, "\n");
        l = &w;
    }
    // Only BOOL or IZAHL operands are accepted, and any nonzero izahl counts as true.
    if (l->term_typ != BOOL && l->term_typ != IZAHL)
        return meldung(ip.protokoll, "src/osra", nr_lt, typtext);
    bool links = l->izahl != 0;
    if (links != und) {
        // Short circuit: 0 && x is 0, 1 || x is 1, x not evaluated.
        ergebnis_bool(result, links);
        return 0;
    }
    Term v;
    const Term* r = rarg;
    if (ist_ausdruck(rarg)) {
        if (ip.wert(rarg, &v) != 0) return meldung(ip.protokoll, "src/osra", nr_r, "\n");
        r = &v;
    }
    if (r->term_typ != BOOL && r->term_typ != IZAHL)
        return meldung(ip.protokoll, "src/osra", nr_rt, typtext);
    // The left side was 1 for "&&" or 0 for "||", so the result is simply the truth of the right
    // operand.
    ergebnis_bool(result, r->izahl != 0);
    return 0;
}

} // namespace

int32_t UND(Lauf& ip, Term* l, Term* r, Term* e) {
    return logik(ip, l, r, e, true);
}
int32_t ODER(Lauf& ip, Term* l, Term* r, Term* e) {
    return logik(ip, l, r, e, false);
}

// The left operand is ignored. The right operand always goes through ip.wert, literals included.
int32_t NICHT(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0) return 1;
    if (v.term_typ != BOOL && v.term_typ != IZAHL)
        return meldung(ip.protokoll, "src/osra", 2646, " Operanden fehler bei NICHT\n");
    ergebnis_bool(result, v.izahl == 0);
    return 0;
}

} // namespace wort
