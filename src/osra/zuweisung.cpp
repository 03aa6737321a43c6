// Assignment and indexing ("src/osra"): "=", "+=", "-=" into variables and
// elements, repositioning through POS, indexing of texts, vectors and lists,
// and the three number coercions. What "$" and "$$" write is in ausgabe.cpp.
#include "osra/interpreter.h"
#include "osra/kern.h"

#include <cmath>
#include <cstring>
#include <ostream>

namespace {

// Truncation toward zero with a defined answer outside the 64-bit range.
int64_t gekappt(double d) {
    // NaN gives 0 rather than an undefined cast; for ordinary values the cast truncates toward
    // zero, so -2.7 gives -2 and 2.7 gives 2.
    if (std::isnan(d)) return 0;
    // 9223372036854775808.0 is exactly 2^63, one past INT64_MAX, so anything from there up (1e19,
    // +inf) clamps to INT64_MAX. -2^63 itself is INT64_MIN and casts exactly, so the lower test is
    // strict.
    if (d >= 9223372036854775808.0) return INT64_MAX;
    if (d < -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// An index target such as a[i] is an OPERATION node run by wort::indizierung. zuweisung_speichern
// uses this test to send such targets to element_zuweisung. A null node gives false.
bool ist_index(const Term* t) {
    return t && t->term_typ == OPERATION && t->handler == &wort::indizierung;
}

} // namespace

// Converts in place. A rational is divided in double and then truncated, so 7/2 gives 3 and -7/2
// gives -3. A value already IZAHL keeps its izahl.
void Lauf::zu_izahl(Term& t) {
    if (t.term_typ == FZAHL)
        t.izahl = gekappt(t.fzahl);
    else if (t.term_typ == RZAHL)
        t.izahl =
            gekappt(static_cast<double>(t.rzahl.zaehler) / static_cast<double>(t.rzahl.nenner));
    // The tag changes only after the value has been read from the old field.
    t.term_typ = IZAHL;
}

// An integer n becomes n/1, so 5 gives 5/1. A value already RZAHL is left as it is.
void Lauf::zu_rzahl(Term& t) {
    if (t.term_typ == IZAHL) t.rzahl = Bruch(t.izahl, 1);
    t.term_typ = RZAHL;
}

// A rational is divided in double, so 1/3 gives 0.333…; an integer is widened.
void Lauf::zu_fzahl(Term& t) {
    if (t.term_typ == IZAHL)
        t.fzahl = static_cast<double>(t.izahl);
    else if (t.term_typ == RZAHL)
        t.fzahl = static_cast<double>(t.rzahl.zaehler) / static_cast<double>(t.rzahl.nenner);
    t.term_typ = FZAHL;
}

int32_t Interpreter::pos_zuweisung(Term& v) {
    // POS takes the requested value before any check, so it holds that value even when the seek or
    // the read below fails.
    Var& pos = variablen[VD_POS];
    pos.als_zahl(v.izahl);
    if (!ein) return meldung(protokoll, "src/osra", 2176, " zuweisung fseek fehler\n");
    // A refused system step returns 1 with no message from here.
    if (!systemschritt_ok()) return 1;
    // Seeks the input to v.izahl, then reads the line standing there.
    if (!eingabe.suchen(v.izahl))
        return meldung(protokoll, "src/osra", 2178, " zuweisung fseek fehler\n");
    Var& zeile = variablen[VD_ZEILE];
    switch (eingabe.zeile(zeile_neu)) {
    case Quelle::GELESEN:
        break;
    case Quelle::ENDE:
        return meldung(protokoll, "src/osra", 2182, " pos auf dateiende\n");
    default:
        return meldung(protokoll, "src/osra", 2183, " Lesefehler bei pos\n");
    }
    // Swapped, not copied. ZEILE changes only once a line was really read, so on ENDE or a read
    // error it keeps the old line.
    zeile.als_text().swap(zeile_neu);
    return 0;
}

namespace wort {

// The row's subcode comes in through result->izahl: 0 for "=", 2 for "+=", 3 for "-=". The steps
// run in order: direct text output, chain, evaluation of the right side, track step, then ordinary
// storage.
int32_t zuweisung(Lauf& lauf, Term* larg, Term* rarg, Term* result) {
    Interpreter& ip = als_interpreter(lauf);
    const int64_t subcode = result->izahl;
    // Only variables outside a frame (lokal 0) can be the special VD_ variables tested below.
    const bool global = larg->term_typ == VARIABLE && larg->lokal == 0;

    // "$ = &;" and its kin write a text variable without copying it.
    if (global && larg->izahl == VD_AUSGABE && rarg->term_typ == VARIABLE) {
        Var* q = ip.var_von(rarg->lokal, rarg->izahl);
        // Clock variables skip this path and go through ordinary evaluation.
        if (q && q->typ == V_TEXT && !ist_uhrvariable(rarg)) {
            ip.schreibe_ausgabe(q->text.data(), q->text.size());
            return 0;
        }
    }

    // Only plain "=" into a variable reaches the chain path, and only when kette_laenge of the
    // right side is non-zero.
    if (subcode == 0 && larg->term_typ == VARIABLE && ip.kette_laenge(rarg))
        return ip.kette(larg, rarg, result);

    Term v;
    if (ip.wert(rarg, &v) != 0)
        return meldung(ip.protokoll, "src/osra", 1991, " zuweisungslieferant fehler\n");

    // A "+=" or "-=" on a global variable whose value is a three-element float vector becomes a
    // track step when the piece is a number, a two-element float vector or a two-element list. The
    // bounds check keeps the variablen index valid.
    if ((subcode == 2 || subcode == 3) && global && larg->izahl >= 0 &&
        static_cast<uint64_t>(larg->izahl) < variablen.size()) {
        Var& g = variablen[static_cast<size_t>(larg->izahl)];
        if (g.typ == V_FVECTOR && g.obj && g.fvector()->size() == 3) {
            bool passt = v.term_typ == IZAHL || v.term_typ == FZAHL ||
                         (v.term_typ == FVECTOR && v.fvector()->size() == 2) ||
                         (v.term_typ == TERMLIST && v.termlist()->size() == 2);
            // The piece is handed over evaluated, so its side effects run once.
            if (passt) return gleis_schritt(ip, larg, v, subcode == 3, result);
        }
    }

    // Every other case, "+=" and "-=" included, stores through the same path as "=".
    return ip.zuweisung_speichern(larg, v, subcode, result);
}

} // namespace wort

// The value in place: into an element, to the output, the protocol, POS or
// a variable.
int32_t Interpreter::zuweisung_speichern(Term* larg, Term& v, int64_t subcode, Term* result) {
    const bool global = larg->term_typ == VARIABLE && larg->lokal == 0;
    // Tested before the VARIABLE check, because an index target is an OPERATION node.
    if (ist_index(larg)) return element_zuweisung(larg, v, subcode);

    if (larg->term_typ != VARIABLE) {
        *protokoll << "src/osra" << 2072 << " Linksoperand von Zuweisung ist keine Variable "
                   << larg->term_typ << "\n";
        return 1;
    }
    // These three special globals consume the value (output, protocol, repositioning) instead of
    // storing it.
    if (global && larg->izahl == VD_AUSGABE) return ausgabe(v);
    if (global && larg->izahl == VD_PROTOKOLL) return protokoll_ausgabe(v);
    if (global && larg->izahl == VD_POS) return pos_zuweisung(v);
    if (larg->izahl < 0) return meldung(protokoll, "src/osra", 2245, " fehler bei typ\n");

    Var* z = var_von(larg->lokal, larg->izahl);
    if (!z) return 1;
    // A variable that already holds a vector is refused and must be deleted first; only in a frame
    // is the name taken from the node's text.
    if (z->hat_vektor()) {
        // A frame slot has no name of its own; the node keeps the word.
        *protokoll << "src/osra" << 2203 << " var " << (larg->lokal ? larg->text : z->name)
                   << " vor erneutem Allokieren loeschen \n";
        return 1;
    }
    if (subcode == 0) {
        // Plain "=" lets in_variable decide the stored type; it fails only for a value type it
        // refuses.
        if (!in_variable<ablage_zuweisung>(*z, v)) {
            *protokoll << "src/osra" << 2223 << " fehler " << v.term_typ << "\n";
            return 1;
        }
    } else {
        // Subcode 3 subtracts; any other non-zero subcode adds.
        const bool minus = subcode == 3;
        switch (z->typ) {
        case V_IZAHL:
            // The right value is first coerced to the variable's type, so on an integer variable
            // holding 5, "+= 2.9" adds 2 and leaves 7.
            zu_izahl(v);
            z->izahl = umlauf_plus(z->izahl, minus ? umlauf_negativ(v.izahl) : v.izahl);
            break;
        case V_FZAHL:
            zu_fzahl(v);
            z->fzahl += minus ? -v.fzahl : v.fzahl;
            break;
        case V_RZAHL: {
            zu_rzahl(v);
            // The rational sum or difference is empty when it cannot be represented.
            const std::optional<Bruch> s = minus ? z->rzahl - v.rzahl : z->rzahl + v.rzahl;
            if (s) {
                z->rzahl = *s;
                break;
            }
            // Like the sum of "+": the message, and the variable at the top.
            const __int128 r = minus ? -__int128(v.rzahl.zaehler) : __int128(v.rzahl.zaehler);
            bruch_ueberlauf(*protokoll, {z->rzahl.zaehler, z->rzahl.nenner, false},
                            {r, v.rzahl.nenner, false});
            z->rzahl = Bruch(INT64_MAX, 1);
            break;
        }
        // Texts, vectors and the other kinds take no "+=" or "-=".
        default:
            return meldung(protokoll, "src/osra", 2242, " plusgleich nur mit I- oder FZAHL \n");
        }
    }
    // A successful assignment yields the integer 0.
    ergebnis_izahl(result, 0);
    return 0;
}

int32_t Interpreter::element_zuweisung(Term* larg, Term& v, int64_t subcode) {
    Term it;
    // The index is evaluated before the base variable is looked up; a BYTE index is widened to an
    // integer.
    if (wert(larg->rarg, &it) != 0) return meldung(protokoll, "src/osra", 2004, " index fehler\n");
    if (it.term_typ == BYTE) {
        it.term_typ = IZAHL;
        it.izahl = it.byte;
    }
    if (it.term_typ != IZAHL)
        return meldung(protokoll, "src/osra", 2008, " index keine ganzzahl \n");
    const int64_t i = it.izahl;
    Term* basis = larg->larg;
    // Only an element of a named variable can be written; an indexed expression cannot.
    if (!basis || basis->term_typ != VARIABLE)
        return meldung(protokoll, "src/osra", 2068, "larg von indi muss var sein\n");
    Var* z = var_von(basis->lokal, basis->izahl);
    if (!z) return 1;
    auto index_gross = [&](long nr) {
        *protokoll << "src/osra" << nr << " " << i << " index>len \n";
        return 1;
    };
    const bool minus = subcode == 3;
    const bool plus = subcode == 2;

    // The pointer kinds, from V_IZAHLPTR up, need an object behind them.
    if (z->typ >= V_IZAHLPTR && !z->obj) {
        *protokoll << "src/osra" << 2066 << " larg von indexierung kein vektor " << z->typ << "\n";
        return 1;
    }
    switch (z->typ) {
    case V_TEXT:
    case V_TEXTPTR: {
        std::string* s = z->typ == V_TEXT ? &z->text : z->textptr();
        // ausserhalb rejects indices outside [0, size), negative ones included.
        if (!s || ausserhalb(i, s->size())) {
            *protokoll << "src/osra" << (z->typ == V_TEXT ? 2018 : 2023) << " indexfehler " << i
                       << " ausserhalb des Textes\n";
            return 1;
        }
        char& c = (*s)[static_cast<size_t>(i)];
        // A byte is stored as it is, a text gives its first character ('\0' when empty), and an
        // integer gives its low eight bits (321 gives 65). Integers are taken only for V_TEXT, not
        // for V_TEXTPTR.
        if (v.term_typ == BYTE)
            c = static_cast<char>(v.byte);
        else if (v.term_typ == TEXT)
            c = v.text.empty() ? '\0' : v.text[0];
        else if (v.term_typ == IZAHL && z->typ == V_TEXT)
            c = static_cast<char>(static_cast<uint64_t>(v.izahl) & 0xFF);
        else
            return meldung(protokoll, "src/osra", z->typ == V_TEXT ? 2020 : 2025,
                           " falscher lieferantentyp \n");
        return 0;
    }
    case V_BVECTOR: {
        BVektor& b = *z->bvector();
        if (ausserhalb(i, b.size())) return index_gross(2028);
        zu_izahl(v);
        // The value is coerced to an integer and cut to eight bits, and the arithmetic wraps mod
        // 256: an element of 250 with "+= 10" becomes 4.
        unsigned char x = static_cast<unsigned char>(static_cast<uint64_t>(v.izahl) & 0xFF);
        unsigned char& e = b[static_cast<size_t>(i)];
        e = plus    ? static_cast<unsigned char>(e + x)
            : minus ? static_cast<unsigned char>(e - x)
                    : x;
        return 0;
    }
    case V_IVECTOR: {
        IVektor& b = *z->ivector();
        if (ausserhalb(i, b.size())) return index_gross(2036);
        zu_izahl(v);
        int64_t& e = b[static_cast<size_t>(i)];
        // Subtraction goes through umlauf_negativ and umlauf_plus, the same pair the scalar
        // integer case uses.
        e = plus    ? umlauf_plus(e, v.izahl)
            : minus ? umlauf_plus(e, umlauf_negativ(v.izahl))
                    : v.izahl;
        return 0;
    }
    case V_FVECTOR: {
        FVektor& b = *z->fvector();
        if (ausserhalb(i, b.size())) {
            *protokoll << "src/osra" << 2045 << " index fehler " << z->name << " Var " << b.size()
                       << " <= " << i << "\n";
            return 1;
        }
        // The value is coerced to double, so integer and rational pieces mix freely into a float
        // vector.
        zu_fzahl(v);
        double& e = b[static_cast<size_t>(i)];
        e = plus ? e + v.fzahl : minus ? e - v.fzahl : v.fzahl;
        return 0;
    }
    case V_RVECTOR: {
        RVektor& b = *z->rvector();
        if (ausserhalb(i, b.size())) return index_gross(2054);
        zu_rzahl(v);
        // Reached only after the bounds check: rational vectors accept only plain "=".
        if (plus || minus) return meldung(protokoll, "src/osra", 2059, "noch nicht kodiert\n");
        b[static_cast<size_t>(i)] = v.rzahl;
        return 0;
    }
    case V_SVECTOR: {
        SVektor& b = *z->svector();
        if (ausserhalb(i, b.size())) return index_gross(2062);
        // A string-vector element takes only a TEXT value; no conversion is tried.
        if (v.term_typ != TEXT)
            return meldung(protokoll, "src/osra", 2064, " falscher lieferantentyp \n");
        b[static_cast<size_t>(i)] = v.text;
        return 0;
    }
    default:
        *protokoll << "src/osra" << 2066 << " larg von indexierung kein vektor " << z->typ << "\n";
        return 1;
    }
}

namespace wort {

// Both operands must be present. The left may be read in place; the index is always evaluated and
// must be IZAHL. Unlike element_zuweisung, a BYTE index is not widened here.
int32_t indizierung(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    if (!larg || !rarg)
        return meldung(ip.protokoll, "src/osra", 2253,
                       "indizierung benoetigt linken und rechten operanden\n");
    // Indexing a text variable reads the byte in place, without copying the
    // text (the main loop indexes the input line). A vector variable is read
    // in place as well when its index is a literal or a variable: nothing
    // runs between the lookup and the read, so no share of it is taken.
    const std::string* text_direkt = nullptr;
    const void* vektor_direkt = nullptr;
    uint32_t vektor_art = NONE;
    Term l;
    // Clock variables are always evaluated, never read in place.
    if (larg->term_typ == VARIABLE && !ist_uhrvariable(larg)) {
        Var* q = ip.var_von(larg->lokal, larg->izahl);
        // Unless the index may change the text first (a call, an assignment).
        if (q && q->typ == V_TEXT && ip.ohne_schreibwirkung(rarg)) text_direkt = &q->text;
        // A literal or plain variable index runs no code, so the vector cannot change or be freed
        // between the lookup and the read.
        const bool index_still =
            rarg->term_typ == IZAHL || (rarg->term_typ == VARIABLE && !ist_uhrvariable(rarg));
        // Under a vector kind obj is that kind's vector.
        if (q && index_still && ist_vektor(q->typ) && q->obj) {
            vektor_direkt = q->obj.get();
            vektor_art = term_art(q->typ);
        }
    }
    // Without a direct path, the left side is evaluated into l, which then owns its value.
    if (!text_direkt && !vektor_direkt && ip.wert(larg, &l) != 0) {
        *ip.protokoll << "src/osra" << 2256 << " larg kein wert " << l.term_typ << "\n";
        return 1;
    }
    Term r;
    if (ip.wert(rarg, &r) != 0) {
        *ip.protokoll << "src/osra" << 2258 << " rarg kein wert " << r.term_typ << "\n";
        return 1;
    }
    if (r.term_typ != IZAHL) {
        *ip.protokoll << "src/osra" << 2260 << " rarg kein wert " << r.term_typ << "\n";
        return 1;
    }
    const int64_t i = r.izahl;
    auto zu_gross = [&](long nr, size_t n) {
        *ip.protokoll << "src/osra" << nr << " indexfehler " << i << " >= " << n << "\n";
        return 1;
    };
    // The kind comes from the direct path when there is one, else from the evaluated value.
    const uint32_t art = text_direkt ? TEXT : vektor_direkt ? vektor_art : l.term_typ;
    const void* objekt = vektor_direkt ? vektor_direkt : l.obj.get();
    // From TEXTPTR upward the kinds need an object; a null one is refused here, before any cast.
    if (art >= TEXTPTR && !objekt) {
        *ip.protokoll << "src/osra" << 2269 << " larg keine variable " << art << "\n";
        return 1;
    }
    switch (art) {
    case TEXT:
    case TEXTPTR: {
        const std::string* s = text_direkt ? text_direkt : art == TEXT ? &l.text : l.textptr();
        if (!s || ausserhalb(i, s->size())) {
            // A plain text prints itself in the message (2261); a pointer text gives 2262.
            if (art == TEXT) {
                *ip.protokoll << "src/osra" << 2261 << " indexfehler " << i << " " << *s << "\n";
                return 1;
            }
            return meldung(ip.protokoll, "src/osra", 2262, " indexfehler2\n");
        }
        // A text gives its byte unsigned, 0 to 255.
        unsigned char b = static_cast<unsigned char>((*s)[static_cast<size_t>(i)]);
        ergebnis_byte(result, b);
        return 0;
    }
    case BVECTOR: {
        const BVektor& b = *static_cast<const BVektor*>(objekt);
        if (ausserhalb(i, b.size())) return zu_gross(2263, b.size());
        // A byte vector gives a signed character, so a stored 200 reads back as -56.
        ergebnis_zeichen(result, static_cast<int8_t>(b[static_cast<size_t>(i)]));
        return 0;
    }
    case IVECTOR: {
        const IVektor& b = *static_cast<const IVektor*>(objekt);
        if (ausserhalb(i, b.size())) return zu_gross(2264, b.size());
        ergebnis_izahl(result, b[static_cast<size_t>(i)]);
        return 0;
    }
    case RVECTOR: {
        const RVektor& b = *static_cast<const RVektor*>(objekt);
        if (ausserhalb(i, b.size())) return zu_gross(2265, b.size());
        ergebnis_rzahl(result, b[static_cast<size_t>(i)]);
        return 0;
    }
    case FVECTOR: {
        const FVektor& b = *static_cast<const FVektor*>(objekt);
        if (ausserhalb(i, b.size())) return zu_gross(2266, b.size());
        ergebnis_fzahl(result, b[static_cast<size_t>(i)]);
        return 0;
    }
    case SVECTOR: {
        const SVektor& b = *static_cast<const SVektor*>(objekt);
        if (ausserhalb(i, b.size())) return zu_gross(2267, b.size());
        ergebnis_text(result, b[static_cast<size_t>(i)]);
        return 0;
    }
    case TERMLIST: {
        TermListe& b = *l.termlist();
        if (ausserhalb(i, b.size())) return zu_gross(2268, b.size());
        // A list element is evaluated into result, and only an integer, bool, float, text or list
        // is accepted; any other kind gives message 2287.
        if (ip.wert(&b[static_cast<size_t>(i)], result) != 0) return 1;
        uint32_t k = result->term_typ;
        if (k == IZAHL || k == BOOL || k == FZAHL || k == TEXT || k == TERMLIST) return 0;
        *ip.protokoll << "src/osra" << 2287 << " larg kein wert " << TERMLIST << "\n";
        return 1;
    }
    default:
        *ip.protokoll << "src/osra" << 2269 << " larg keine variable " << art << "\n";
        return 1;
    }
}

} // namespace wort
