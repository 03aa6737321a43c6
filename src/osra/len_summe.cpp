// len, summe and add ("src/osra"): lengths and resizing of texts and vectors,
// sums over a vector, a range of one, a counted index or a loop, and the sum
// of the integers of a list. Integer sums wrap around without a message.
#include "meldung.h"
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/stammbaum.h"
#include "osra/wortliste.h"
#include "speicherwache.h"

#include <iterator>
#include <new>
#include <ostream>
#include <stdexcept>

namespace wort {

namespace {
// Declared ahead of use because len hands its list form to len_neu and summe dispatches to the
// other four before they are defined further down.
int32_t len_neu(Lauf& ip, Term* liste, Term* result);
int32_t summe_vektor(Lauf& ip, Term*, Term* rarg, Term* result);
int32_t summe_bereich(Lauf& ip, Term*, Term* rarg, Term* result);
int32_t summe_index(Lauf& ip, Term*, Term* rarg, Term* result);
int32_t summe_schleife(Lauf& ip, Term*, Term* rarg, Term* result);
} // namespace

} // namespace wort

namespace {

// Keeps only the low 32 bits and reads them as signed, so 4294967297 becomes 1 and 4294967295
// becomes -1; callers use it to cut evaluated counts and starts to 32 bits.
int32_t als_int32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// The element count of a vector variable (0 when it has no vector yet).
size_t vektor_laenge(const Var& v) {
    // A vector variable whose vector was never made counts as empty.
    if (!v.obj) return 0;
    switch (v.typ) {
    case V_BVECTOR:
        return v.bvector()->size();
    case V_IVECTOR:
        return v.ivector()->size();
    case V_RVECTOR:
        return v.rvector()->size();
    case V_FVECTOR:
        return v.fvector()->size();
    case V_SVECTOR:
        return v.svector()->size();
    default:
        return 0;
    }
}

// A vector variable whose vector is missing (a call's argument may hand
// over none) gets an empty one of its kind, so resizing it never follows a
// null pointer. Under a vector kind, obj is that kind's vector.
void vektor_anlegen(Var& v) {
    // An existing vector is kept as it is, so resizing later never loses its elements.
    if (v.obj) return;
    // Non-vector kinds fall through untouched, since the switch has no default.
    switch (v.typ) {
    case V_BVECTOR:
        v.vektor_setzen(std::make_shared<BVektor>());
        break;
    case V_IVECTOR:
        v.vektor_setzen(std::make_shared<IVektor>());
        break;
    case V_RVECTOR:
        v.vektor_setzen(std::make_shared<RVektor>());
        break;
    case V_FVECTOR:
        v.vektor_setzen(std::make_shared<FVektor>());
        break;
    case V_SVECTOR:
        v.vektor_setzen(std::make_shared<SVektor>());
        break;
    }
}

// n elements in v; false, with v unchanged, when they would not fit the
// machine's memory.
template <class V> bool groesse_setzen(V& v, size_t n) {
    // The size is weighed before resize, so an oversized n gives false instead of a throw.
    if (zu_gross(n, sizeof(typename V::value_type))) return false;
    v.resize(n);
    return true;
}

// A missing vector is created first; any kind not listed falls into the string-vector branch, so
// callers pass only vector kinds (len_neu checks ist_vektor first).
bool vektor_groesse(Var& v, size_t n) {
    vektor_anlegen(v);
    switch (v.typ) {
    case V_BVECTOR:
        return groesse_setzen(*v.bvector(), n);
    case V_IVECTOR:
        return groesse_setzen(*v.ivector(), n);
    case V_RVECTOR:
        return groesse_setzen(*v.rvector(), n);
    case V_FVECTOR:
        return groesse_setzen(*v.fvector(), n);
    default:
        return groesse_setzen(*v.svector(), n);
    }
}

// The sum of summe_index and summe_schleife, in the kind of the first value.
struct Summe {
    // Set by the caller from the first term value; the callers only ever set IZAHL, FZAHL or
    // RZAHL.
    uint32_t typ = IZAHL;
    int64_t i = 0;
    double f = 0.0;
    Bruch r;

    // False, after message 3234, when a fraction sum leaves 64 bits: unlike an
    // integer sum it has no wrapped value to go on with.
    bool dazu(const Term& t, std::ostream& prot) {
        // Integers wrap through umlauf_plus and floats add plainly, so only the fraction branch
        // can fail.
        if (typ == IZAHL) {
            i = umlauf_plus(i, t.izahl);
        } else if (typ == FZAHL) {
            f += t.fzahl;
        } else if (const std::optional<Bruch> s = r + t.rzahl) {
            r = *s;
        } else {
            bruch_ueberlauf(prot, {r.zaehler, r.nenner, false},
                            {t.rzahl.zaehler, t.rzahl.nenner, false});
            return false;
        }
        return true;
    }
    // All three number slots are written; only the one of typ carries the sum, the other two keep
    // their starting values.
    void ergebnis(Term* result) const {
        result->leeren();
        ergebnis_an_ort(result, typ);
        result->izahl = i;
        result->fzahl = f;
        result->rzahl = r;
    }
    // Which of the three numbers of a message set belongs to this kind.
    long nr(long ganz, long bruch, long gleit) const {
        // For example with typ RZAHL, s.nr(3170, 3183, 3196) gives 3183, and with FZAHL it gives
        // 3196.
        return typ == IZAHL ? ganz : typ == RZAHL ? bruch : gleit;
    }
};

// The loop of summe_schleife over its three terms.
int32_t summe_lauf(Lauf& ip, Term* init, Term* bedingung, Term* term, Term* result) {
    // init is an assignment such as i = 1, so its left operand is the loop variable.
    Term* laufvar = init->larg;
    if (!laufvar || laufvar->term_typ != VARIABLE)
        return meldung(ip.protokoll, "src/osra", 3163, " summe: keine schleifenvariable\n");
    Term w;
    // Evaluating init performs the assignment, putting the start value into the loop variable.
    if (ip.wert(init, &w) != 0)
        return meldung(ip.protokoll, "src/osra", 3165, "summe operanden fehler\n");
    w.leeren();
    // This first evaluation of term only fixes the kind of the sum; its value is not added, and
    // any side effects of term happen once more than the round count.
    if (ip.wert(term, &w) != 0)
        return meldung(ip.protokoll, "src/osra", 3166, "summe operanden fehler\n");
    if (w.term_typ != IZAHL && w.term_typ != FZAHL && w.term_typ != RZAHL)
        return meldung(ip.protokoll, "src/osra", 3206, " nicht int bei summe \n");
    Summe s;
    s.typ = w.term_typ;
    for (;;) {
        // Checked before every round so an endless condition still stops; the failure returns 1
        // without a message of its own here.
        if (!ip.schritt_ok()) return 1;
        w.leeren();
        if (ip.wert(bedingung, &w) != 0)
            return meldung(ip.protokoll, "src/osra", s.nr(3170, 3183, 3196),
                           "summe operanden fehler\n");
        // Only the integer slot of the condition is read, its kind is not checked; zero ends the
        // loop.
        if (w.izahl == 0) break;
        w.leeren();
        if (ip.wert(term, &w) != 0)
            return meldung(ip.protokoll, "src/osra", s.nr(3172, 3185, 3198),
                           "summe operanden fehler\n");
        // Every value must keep the kind of the first, so mixing integer and float terms is an
        // error rather than a conversion.
        if (w.term_typ != s.typ)
            return meldung(ip.protokoll, "src/osra", s.nr(3173, 3186, 3199),
                           "summe operanden fehler\n");
        if (!s.dazu(w, *ip.protokoll)) return 1;
        // Stepping anything but an integer would leave the condition
        // unchanged for ever.
        Var* v = ip.var_von(laufvar->lokal, laufvar->izahl);
        if (!v) return 1;
        if (v->typ != V_IZAHL)
            return meldung(ip.protokoll, "src/osra", 3167,
                           " summe: schleifenvariable keine ganzzahl\n");
        // Worked example summe(i=1, i<=3, i^2): i starts at 1, the kind is fixed as integer, the
        // rounds add 1, 4 and 9, i ends at 4, the condition gives 0 and the result is 14.
        v->izahl = umlauf_plus(v->izahl, 1);
    }
    s.ergebnis(result);
    return 0;
}

} // namespace

namespace wort {

// Dispatches on the kind of the right operand; the left operand is ignored, as the word table
// rejects one.
int32_t len(Lauf& ip, Term*, Term* rarg, Term* result) {
    int64_t n = 0;
    switch (rarg->term_typ) {
    case VARIABLE: {
        Var* v = ip.var_von(rarg->lokal, rarg->izahl);
        if (!v) return 1;
        // The size of the stored string, so a text counts its bytes.
        if (v->typ == V_TEXT) {
            n = static_cast<int64_t>(v->text.size());
        } else if (v->typ == V_TERMLIST) {
            // A term list whose list was never made counts as empty.
            n = v->obj ? static_cast<int64_t>(v->termlist()->size()) : 0;
        } else if (ist_vektor(v->typ)) {
            n = static_cast<int64_t>(vektor_laenge(*v));
        } else if (const Stammbaum* s = stammbaum_von(*v)) {
            n = s->count();
        } else {
            *ip.protokoll << "src/osra" << 2871 << " var '" << v->name << "' hat ungueltigen typ "
                          << v->typ << "\n";
            return 1;
        }
        break;
    }
    case TEXT:
        n = static_cast<int64_t>(rarg->text.size());
        break;
    case OPERATION: {
        Term w;
        const std::string* text;
        // Status 1 means the error is already reported; any other non-zero status means the
        // operation gave no text.
        int32_t st = ip.text_operand(rarg, text, w);
        if (st == 1) return 1;
        if (st != 0) return meldung(ip.protokoll, "src/osra", 2892, " len bekommt kein textarg\n");
        n = static_cast<int64_t>(text->size());
        break;
    }
    // A list operand is the two-argument form len(target, n), which resizes instead of measuring.
    case TERMLIST:
        return len_neu(ip, rarg, result);
    default:
        // Every other term kind is rejected with message 2894.
        return meldung(ip.protokoll, "src/osra", 2894, " larg von indexierung kein vektor \n");
    }
    result->leeren();
    ergebnis_izahl(result, n);
    return 0;
}

namespace {

// len(target, n): cuts or pads a text, a vector or a string-vector element.
int32_t len_neu(Lauf& ip, Term* liste, Term* result) {
    // Item 0 is the target to resize, item 1 the new length.
    TermListe& items = *liste->termlist();
    if (items.size() != 2)
        return meldung(ip.protokoll, "src/osra", 2789, " len: termlistnarg muss 2 elt haben\n");
    Term w;
    if (ip.wert(&items[1], &w) != 0) return 1;
    if (w.term_typ != IZAHL)
        return meldung(ip.protokoll, "src/osra", 2793, " len: 2. termlistnarg IZAHL sein\n");
    const int64_t n = w.izahl;
    // Rejected before the cast to size_t, which would otherwise turn -1 into a huge length.
    if (n < 0) return meldung(ip.protokoll, "src/osra", 2794, " len: neue Laenge negativ\n");
    const size_t laenge = static_cast<size_t>(n);
    // The length is the program's to choose: weighed before it is made.
    auto zu_lang = [&] {
        return meldung(ip.protokoll, "src/osra", 2816, " len: neue Laenge zu gross\n");
    };
    Term& ziel = items[0];
    try {
        if (ziel.term_typ == VARIABLE) {
            Var* v = ip.var_von(ziel.lokal, ziel.izahl);
            if (!v) return 1;
            if (v->typ == V_TEXT) {
                if (zu_gross(laenge, 1)) return zu_lang();
                // Pads with spaces or cuts from the end: "abc" with n 5 becomes "abc  ", with n 1
                // it becomes "a".
                v->text.resize(laenge, ' ');
            } else if (ist_vektor(v->typ)) {
                // Vector kinds go through vektor_groesse, which also creates a missing vector.
                if (!vektor_groesse(*v, laenge)) return zu_lang();
            } else {
                *ip.protokoll << "src/osra" << 2837 << " var " << v->name << " hat ungueltigen typ"
                              << v->typ << "\n";
                return 1;
            }
        } else if (ziel.term_typ == OPERATION && ziel.handler == &wort::indizierung) {
            Term idx;
            // The index is the right operand of the indexing; its left operand must be a plain
            // variable.
            if (ip.wert(ziel.rarg, &idx) != 0)
                return meldung(ip.protokoll, "src/osra", 2800, " index fehler\n");
            if (idx.term_typ != IZAHL)
                return meldung(ip.protokoll, "src/osra", 2802, " index keine ganzzahl \n");
            if (!ziel.larg || ziel.larg->term_typ != VARIABLE)
                return meldung(ip.protokoll, "src/osra", 2804, " index keine ganzzahl \n");
            Var* v = ip.var_von(ziel.larg->lokal, ziel.larg->izahl);
            if (!v) return 1;
            // Null when v does not hold a string vector.
            SVektor* vektor = v->gehaltener_svektor();
            if (!vektor) {
                *ip.protokoll << "src/osra" << 2814 << " larg von indexierung kein vektor "
                              << v->typ << "\n";
                return 1;
            }
            SVektor& sv = *vektor;
            // Checked against the vector's size before the index is cast to size_t and used.
            if (ausserhalb(idx.izahl, sv.size()))
                return meldung(ip.protokoll, "src/osra", 2815, " index ausserhalb des vektors\n");
            if (zu_gross(laenge, 1)) return zu_lang();
            sv[static_cast<size_t>(idx.izahl)].resize(laenge, ' ');
        } else if (ziel.term_typ == OPERATION) {
            return meldung(ip.protokoll, "src/osra", 2797, " len: 2. termlistnarg IZAHL sein\n");
        } else {
            *ip.protokoll << "src/osra" << 2819 << " len: 1. termlistnarg muss VAR sein "
                          << ziel.term_typ << "\n";
            return 1;
        }
    } catch (const std::bad_alloc&) {
        return zu_lang();
    } catch (const std::length_error&) {
        return zu_lang();
    }
    // On success the result is the new length n.
    result->leeren();
    ergebnis_izahl(result, n);
    return 0;
}

// Order of the tests: a lone variable sums a vector, then the loop form that the comma swallowed,
// then the three-item list split by its first and third items.
int32_t summe(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    if (rarg->term_typ == VARIABLE) return summe_vektor(ip, larg, rarg, result);
    // "=" binds weaker than ",": summe(i=1, c, t) arrives as i = (1, c, t).
    // Taken apart again, it is the loop form it was written as.
    if (rarg->term_typ == OPERATION && rarg->handler == &wort::zuweisung && rarg->larg &&
        rarg->larg->term_typ == VARIABLE && rarg->rarg && rarg->rarg->term_typ == TERMLIST &&
        rarg->rarg->termlist()->size() == 3) {
        TermListe& items = *rarg->rarg->termlist();
        // A copy of the assignment with its right side narrowed to the first list item, so
        // evaluating it assigns only the start value; rarg itself stays unchanged.
        Term init = *rarg;
        init.rarg = &items[0];
        return summe_lauf(ip, &init, &items[1], &items[2], result);
    }
    if (rarg->term_typ != TERMLIST)
        return meldung(ip.protokoll, "src/osra", 3023, "summe operanden fehler\n");
    TermListe& items = *rarg->termlist();
    if (items.size() != 3)
        return meldung(ip.protokoll, "src/osra", 3007, " operanden fehler bei summe \n");
    // The range form only over a variable that holds a vector now, so
    // summe(i, 4, i) counts i instead of taking i as a vector.
    if (items[2].term_typ == VARIABLE) {
        Var* v = ip.var_von(items[2].lokal, items[2].izahl);
        if (!v) return 1;
        if (ist_vektor(v->typ)) return summe_bereich(ip, larg, rarg, result);
    }
    // For example summe(i, 4, i) with i not a vector comes here and sums i = 0 .. 3, giving 6.
    if (items[0].term_typ == VARIABLE) return summe_index(ip, larg, rarg, result);
    // An operation in first place, such as an assignment, is the loop form.
    if (items[0].term_typ == OPERATION) return summe_schleife(ip, larg, rarg, result);
    return meldung(ip.protokoll, "src/osra", 3021, "summe operanden fehler\n");
}

// Only an integer or a float vector can be summed; an empty one gives 0 of its kind.
int32_t summe_vektor(Lauf& ip, Term*, Term* rarg, Term* result) {
    Var* v = ip.var_von(rarg->lokal, rarg->izahl);
    if (!v) return 1;
    result->leeren();
    if (const IVektor* iv = v->gehaltener_ivektor()) {
        int64_t s = 0;
        for (int64_t x : *iv) s = umlauf_plus(s, x);
        ergebnis_izahl(result, s);
        return 0;
    }
    if (const FVektor* fv = v->gehaltener_fvektor()) {
        double s = 0.0;
        for (double x : *fv) s += x;
        ergebnis_fzahl(result, s);
        return 0;
    }
    return meldung(ip.protokoll, "src/osra", 3089, " summe: vector int oder float! \n");
}

// summe(start, count, v)
int32_t summe_bereich(Lauf& ip, Term*, Term* rarg, Term* result) {
    TermListe& items = *rarg->termlist();
    Term w;
    if (ip.wert(&items[0], &w) != 0)
        return meldung(ip.protokoll, "src/osra", 3039, "summe operanden fehler\n");
    // Neither start nor count has its kind checked; only the integer slot is read, cut to 32 bits.
    const int64_t start = als_int32(w.izahl);
    w.leeren();
    if (ip.wert(&items[1], &w) != 0)
        return meldung(ip.protokoll, "src/osra", 3041, "summe operanden fehler\n");
    const int64_t anzahl = als_int32(w.izahl);
    Var* v = ip.var_von(items[2].lokal, items[2].izahl);
    if (!v) return 1;
    const bool ganz = v->gehaltener_ivektor();
    const bool gleit = v->gehaltener_fvektor();
    if (!ganz && !gleit)
        return meldung(ip.protokoll, "src/osra", 3059, " summe: vector int oder float! \n");
    result->leeren();
    // The kind is set before the count is looked at, so a count of 0 or less gives a zero of the
    // vector's kind.
    ergebnis_an_ort(result, ganz ? IZAHL : FZAHL);
    if (anzahl <= 0) return 0;
    const int64_t laenge = static_cast<int64_t>(vektor_laenge(*v));
    // Written as anzahl > laenge - start so the check cannot overflow; with length 5, start 3 and
    // count 2 the elements 3 and 4 are summed, while count 3 gives message 3061.
    if (start < 0 || start > laenge || anzahl > laenge - start)
        return meldung(ip.protokoll, "src/osra", 3061, " summe: bereich ausserhalb des vektors\n");
    const size_t von = static_cast<size_t>(start), bis = static_cast<size_t>(start + anzahl);
    if (ganz) {
        const IVektor& iv = *v->ivector();
        int64_t s = 0;
        for (size_t k = von; k < bis; ++k) s = umlauf_plus(s, iv[k]);
        result->izahl = s;
    } else {
        const FVektor& fv = *v->fvector();
        double s = 0.0;
        for (size_t k = von; k < bis; ++k) s += fv[k];
        result->fzahl = s;
    }
    return 0;
}

// summe(i, n, term): term for i = 0 .. n-1 (evaluated once more first, with
// i = 0, to fix the kind of the sum).
int32_t summe_index(Lauf& ip, Term*, Term* rarg, Term* result) {
    TermListe& items = *rarg->termlist();
    Term& laufvar = items[0];
    Var* i = ip.var_von(laufvar.lokal, laufvar.izahl);
    if (!i) return 1;
    // Puts the loop variable in number form, keeping its own integer slot, before the count is
    // evaluated.
    i->als_zahl(i->izahl);
    Term w;
    if (ip.wert(&items[1], &w) != 0)
        return meldung(ip.protokoll, "src/osra", 3106, "summe operanden fehler\n");
    // A count of 0 or less runs no round, and the result is a zero of the kind of the i = 0 value.
    const int32_t n = als_int32(w.izahl);
    // The evaluations may run user functions; the slot is looked up anew.
    auto setze = [&](int64_t k) {
        Var* v = ip.var_von(laufvar.lokal, laufvar.izahl);
        if (!v) return false;
        v->als_zahl(k);
        return true;
    };
    if (!setze(0)) return 1;
    w.leeren();
    // The value at i = 0 only fixes the kind; the loop evaluates k = 0 again and adds it there, so
    // summe(i, 3, i) gives 0 + 1 + 2 = 3.
    if (ip.wert(&items[2], &w) != 0)
        return meldung(ip.protokoll, "src/osra", 3110, "summe operanden fehler\n");
    Summe s;
    if (w.term_typ != IZAHL && w.term_typ != FZAHL && w.term_typ != RZAHL)
        return meldung(ip.protokoll, "src/osra", 3148, " nicht int bei summe \n");
    s.typ = w.term_typ;
    // After the loop the variable holds n - 1, or 0 when no round ran.
    for (int32_t k = 0; k < n; ++k) {
        if (!ip.schritt_ok() || !setze(k)) return 1;
        w.leeren();
        if (ip.wert(&items[2], &w) != 0)
            return meldung(ip.protokoll, "src/osra", s.nr(3116, 3140, 3128),
                           "summe operanden fehler\n");
        if (w.term_typ != s.typ)
            return meldung(ip.protokoll, "src/osra", s.nr(3117, 3141, 3129),
                           "summe operanden fehler\n");
        if (!s.dazu(w, *ip.protokoll)) return 1;
    }
    s.ergebnis(result);
    return 0;
}

// summe(init, condition, term), for example summe(i=1, i<=3, i^2).
int32_t summe_schleife(Lauf& ip, Term*, Term* rarg, Term* result) {
    // Item 0 is the initialising operation, item 1 the condition, item 2 the term.
    TermListe& items = *rarg->termlist();
    return summe_lauf(ip, &items[0], &items[1], &items[2], result);
}

// Only operations, variables and calls are evaluated; other items are used as written, and any
// value that is not an integer is skipped without a message, so add(1, 2.5, 3) gives 4 and an
// empty list gives 0.
int32_t add(Lauf& ip, Term*, Term* rarg, Term* result) {
    if (!rarg || rarg->term_typ != TERMLIST)
        return meldung(ip.protokoll, "src/osra", 3214, " add: operand muss eine liste sein\n");
    int64_t s = 0;
    Term w;
    for (Term& item : *rarg->termlist()) {
        const Term* t = &item;
        if (item.term_typ == OPERATION || item.term_typ == VARIABLE || item.term_typ == AUFRUF) {
            w.leeren();
            // Any evaluation failure stops the whole sum with message 3221.
            if (ip.wert(&item, &w) != 0) return meldung(ip.protokoll, "src/osra", 3221, "\n");
            t = &w;
        }
        if (t->term_typ == IZAHL) s = umlauf_plus(s, t->izahl);
    }
    result->leeren();
    ergebnis_izahl(result, s);
    return 0;
}

} // namespace

// summe and len need a right operand and no left one; add checks only the left, and checks its
// list itself. The table is static, so the returned group points into storage that lasts for the
// whole program.
WortGruppe woerter_len_summe() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- len, summe and add
        {"summe", &summe, 0, 9, dann(ohne_links(2998, " summe mit  links  operand!\n"),
                                     mit_rechts(3000, " summe ohne rechts operand!\n"))},
        {"add", &add, 0, 9, ohne_links(3212, " operanden fehler bei add \n")},
        {"len", &len, 0, 9, dann(ohne_links(2783, " len darf kein linksarg haben\n"),
                                 mit_rechts(2785, " len muss ein rechtsarg haben\n"))},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
