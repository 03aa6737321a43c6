// Arithmetic and increment ("src/osra"): "+" and "-" over the number tower
// and as text joining, "*" and "/" with exact fractions, "++" and "--", and
// the overflow-checked integer sum and product.
#include "osra/wort.h"
#include "osra/kern.h"

#include <cfloat>
#include <cmath>
#include <ostream>
#include <utility>

namespace {

using i128 = __int128;

// Numerator and denominator are each rounded to double before the division, so a fraction whose
// terms pass 2^53 may come out slightly off the double nearest its exact value.
double als_double(Bruch b) {
    return static_cast<double>(b.zaehler) / static_cast<double>(b.nenner);
}

bool ist_text(const Term& t) {
    return t.term_typ == TEXT || t.term_typ == TEXTPTR;
}
// Returns a reference: the TEXT's own string, or the string a TEXTPTR's textptr() yields, for the
// caller to read or copy.
const std::string& text_von(const Term& t) {
    return t.term_typ == TEXT ? t.text : *t.textptr();
}

// A number or a byte as text for joining; false for another kind.
bool als_text(const Term& t, std::string& out) {
    // Appends to out without clearing it, so a caller can put the left text there first; a byte
    // adds its one char, and text kinds return false like every other kind.
    switch (t.term_typ) {
    case IZAHL:
        text_anhaengen(out, t.izahl);
        return true;
    case FZAHL:
        text_anhaengen(out, t.fzahl);
        return true;
    case RZAHL:
        text_anhaengen(out, t.rzahl);
        return true;
    case BYTE:
        out.push_back(static_cast<char>(t.byte));
        return true;
    default:
        return false;
    }
}

// Null-safe; true only for an operation bound to the indexing handler, the one indexed shape that
// ++ and -- accept.
bool ist_index(const Term* t) {
    return t && t->term_typ == OPERATION && t->handler == &wort::indizierung;
}

// L - r exact for an integer or fraction L where -r has no 64-bit numerator
// (r = -2^63/s, or the integer -2^63 when ganz): only the result must fit.
int32_t grenzdifferenz(std::ostream& prot, const Term& L, Bruch r, bool ganz, Term* result) {
    // An integer L is taken as L/1, and z is -r's numerator in 128 bits, where 2^63 fits. Example:
    // L = -1, r = -2^63/1 gives (-1 + 2^63)/1 = INT64_MAX, which fits; L = 5 gives 2^63 + 5, which
    // does not.
    const Bruch l = L.term_typ == IZAHL ? Bruch(L.izahl, 1) : L.rzahl;
    const i128 z = -i128(r.zaehler);
    ergebnis_an_ort(result, RZAHL);
    if (Bruch::passt_128(i128(l.zaehler) * r.nenner + z * l.nenner, i128(l.nenner) * r.nenner,
                         result->rzahl))
        return 0;
    // Logged as a sum with -r, then saturated to INT64_MAX in both the fraction and the integer
    // view; 0 is still returned, as for a checked sum that overflowed.
    bruch_ueberlauf(prot, {l.zaehler, l.nenner, L.term_typ == IZAHL}, {z, r.nenner, ganz});
    result->rzahl = Bruch(INT64_MAX, 1);
    result->izahl = INT64_MAX;
    return 0;
}

} // namespace

// Its callers hand it a non-zero 64-bit denominator of either sign, whose
// reduced form fits unless it is 1/-2^63 or the like; such a fraction is
// left as it is rather than given a wrapped sign.
void Lauf::normalize_rational(Bruch* r) {
    // Example: 4/-6 becomes -2/3, and 0/7 becomes 0/1; when the reduced form does not fit,
    // passt_128 writes nothing, so *r keeps its value.
    Bruch::passt_128(r->zaehler, r->nenner, *r);
}

// Works on magnitudes, so the result is non-negative for operands of either sign: gcd(-4, 6) is 2,
// and gcd(0, 0) is 0.
int64_t Lauf::gcd(int64_t a, int64_t b) {
    return Bruch::ggt(a, b);
}

int32_t Lauf::ueberlauf_plus(int64_t a, int64_t b, int64_t& out) {
    *protokoll << "src/osra" << 3234 << " UEBERLAUF BEI PLUS " << a << " + " << b << "\n";
    // Saturates to INT64_MAX whatever the signs of a and b, so a sum that overflowed downward also
    // reads as INT64_MAX; the 1 tells the caller there was an overflow.
    out = INT64_MAX;
    return 1;
}

int32_t Lauf::ueberlauf_minus(int64_t a, int64_t b, int64_t& out) {
    // Logged as a + (-b), with -b in 128 bits so that b = -2^63 prints as 9223372036854775808,
    // under the same message as a sum.
    bruch_ueberlauf(*protokoll, {a, 1, true}, {-i128(b), 1, true});
    out = INT64_MAX;
    return 1;
}

int32_t Lauf::checked_mul(int64_t a, int64_t b, int64_t& out) {
    // The magnitude must stay within INT64_MAX, so -2^63 is refused as well.
    if (!__builtin_mul_overflow(a, b, &out) && out != INT64_MIN) return 0;
    // The message number follows the operands' signs: a positive a gives 3270 or 3277, any other a
    // 3287 or 3294, the first of each pair for a positive b. Note that -2^62 * 2 = -2^63 is
    // refused by the test above although it is a 64-bit value.
    long nr = a > 0 ? (b > 0 ? 3270 : 3277) : (b > 0 ? 3287 : 3294);
    *protokoll << "src/osra" << nr << " UEBERLAUF BEI MAL " << a << " * " << b << "\n";
    out = INT64_MAX;
    return 1;
}

namespace wort {

int32_t plus(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    // Subcode 1 in result->izahl means subtraction, any other value addition; the right operand is
    // evaluated here, before the left one, so its side effects come first.
    const bool minus = result->izahl == 1;
    Term R;
    if (ip.wert(rarg, &R) != 0) return 1;
    return ip.plus_nach_rechts(larg, R, result, minus);
}

} // namespace wort

int32_t Lauf::plus_nach_rechts(Term* larg, Term& R, Term* result, bool minus) {
    // A fraction with numerator -2^63 cannot be negated in 64 bits, so it takes its own path
    // before the negation below touches it.
    if (minus && R.term_typ == RZAHL && R.rzahl.zaehler == INT64_MIN)
        return minus_grenzbruch(larg, R.rzahl, result);
    bool byte_minus = false;
    // Subtraction becomes addition of -R; a byte carries no sign, so it is only flagged and its
    // sign applied in plus_werte.
    if (minus) {
        switch (R.term_typ) {
        case IZAHL:
            R.izahl = umlauf_negativ(R.izahl);
            break;
        case FZAHL:
            R.fzahl = -R.fzahl;
            break;
        case RZAHL:
            R.rzahl.zaehler = umlauf_negativ(R.rzahl.zaehler);
            break;
        case BYTE:
            byte_minus = true;
            break;
        default:
            break;
        }
    }
    Term L;
    // No left operand is a prefix sign: text or a byte is refused, and anything else is added to
    // an IZAHL term that is otherwise as default-constructed.
    if (!larg) {
        if (R.term_typ == TEXT || R.term_typ == BYTE)
            return meldung(protokoll, "src/osra", 3319, "Text mit Praefix plusoperator\n");
        L.term_typ = IZAHL;
    } else if (wert(larg, &L) != 0) {
        return 1;
    }
    // The integer -2^63, whose negation wrapped back to itself above.
    if (minus && R.term_typ == IZAHL && R.izahl == INT64_MIN)
        return minus_grenzzahl(L, result, larg);
    return plus_werte(L, R, result, larg, byte_minus);
}

// L - (-2^63): 2^63 has no 64-bit integer, so the difference is formed
// exactly and only its result must fit, as with the fraction -2^63/s.
int32_t Lauf::minus_grenzzahl(Term& L, Term* result, const Term* larg) {
    Term R;
    R.term_typ = IZAHL;
    R.izahl = INT64_MIN;
    switch (L.term_typ) {
    case IZAHL: {
        int64_t d = 0;
        // L + 2^63 fits only for negative L: -1 gives INT64_MAX, while 0 or more overflows inside
        // checked_sub.
        checked_sub(L.izahl, INT64_MIN, d);
        ergebnis_izahl(result, d);
        return 0;
    }
    case FZAHL:
        // 0x1p63 is 2^63 exactly as a double.
        ergebnis_fzahl(result, L.fzahl + 0x1p63);
        return 0;
    case RZAHL:
        return grenzdifferenz(*protokoll, L, Bruch(INT64_MIN, 1), true, result);
    case TEXT:
    case TEXTPTR: {
        // Joined as any number is (and counted so), less the sign of the
        // -2^63 it wrote.
        const int32_t st = plus_werte(L, R, result, larg, false);
        // plus_werte appended the 20 bytes -9223372036854775808; erasing the byte at size - 20
        // drops the sign, so "a" - (-2^63) yields "a9223372036854775808".
        if (st == 0) result->text.erase(result->text.size() - 20, 1);
        return st;
    }
    default:
        // A byte wraps as it does beside any integer; the rest is refused.
        return plus_werte(L, R, result, larg, false);
    }
}

// L - (-2^63/s): the negated fraction 2^63/s has no 64-bit numerator, so the
// difference is formed exactly and only its result must fit; one that does
// not is the overflow of a checked sum.
int32_t Lauf::minus_grenzbruch(Term* larg, Bruch r, Term* result) {
    // The left operand is evaluated only here, since plus_nach_rechts returns before its own
    // evaluation; a missing one is a prefix sign, as there.
    Term L;
    if (!larg)
        L.term_typ = IZAHL;
    else if (wert(larg, &L) != 0)
        return 1;
    if (L.term_typ == FZAHL) {
        ergebnis_fzahl(result,
                       L.fzahl - static_cast<double>(r.zaehler) / static_cast<double>(r.nenner));
        return 0;
    }
    if (ist_text(L)) {
        // The negated fraction is written out as text, since its numerator has no 64-bit form: "a"
        // - (-2^63/3) yields "a9223372036854775808/3".
        std::string t = text_von(L);
        t += "9223372036854775808/";
        text_anhaengen(t, r.nenner);
        ergebnis_text_tauschen(result, t);
        return 0;
    }
    // Each remaining kind, a byte included, ends in plus_werte's operand message for its kind.
    if (L.term_typ != IZAHL && L.term_typ != RZAHL) {
        Term R;
        R.term_typ = RZAHL;
        R.rzahl = r;
        return plus_werte(L, R, result, larg, false);
    }
    return grenzdifferenz(*protokoll, L, r, false, result);
}

int32_t Lauf::plus_werte(Term& L, Term& R, Term* result, const Term* larg, bool byte_minus) {
    if (ist_text(L)) {
        // Joined in the result's own text: a join that goes on through the
        // same result appends in place, and only what it adds counts.
        if (&L != result || L.term_typ == TEXTPTR) bytes_zaehlen(text_von(L).size());
        if (R.term_typ == TEXT) bytes_zaehlen(R.text.size());
        if (&L != result) {
            // A TEXT gives up its string by swap, leaving L with the result's old text; a TEXTPTR
            // is copied, since its string lives in the object.
            if (L.term_typ == TEXT)
                result->text.swap(L.text);
            else
                result->text = *L.textptr();
        } else if (L.term_typ == TEXTPTR) {
            // The copy is taken before obj.reset(), because the string it reads lives in that
            // object.
            std::string kopie = *L.textptr();
            result->text.swap(kopie);
            result->obj.reset();
        }
        // Only TEXT, numbers and bytes join on the right of a text; any other kind ends in the
        // 3332 message.
        if (R.term_typ == TEXT)
            result->text += R.text;
        else if (!als_text(R, result->text))
            return meldung(protokoll, "src/osra", 3332, "rechtsoperand fehlt bei plus\n");
        ergebnis_an_ort(result, TEXT);
        return 0;
    }
    if (ist_text(R)) {
        // Only the right text is counted, the left number being rendered anew: 3 + "a" gives "3a".
        bytes_zaehlen(text_von(R).size());
        result->text.clear();
        if (!als_text(L, result->text)) {
            *protokoll << "src/osra" << 3344 << "linksoperand bei plus hat typ " << L.term_typ
                       << "\n";
            return 1;
        }
        result->text += text_von(R);
        ergebnis_an_ort(result, TEXT);
        return 0;
    }

    // c is the byte's value with the sign of a subtraction, used only in the byte cases: byte 5 -
    // byte 7 gives the integer -2.
    const int64_t c = byte_minus ? -int64_t(R.byte) : int64_t(R.byte);
    auto izahl = [&](int64_t v) {
        ergebnis_izahl(result, v);
        return 0;
    };
    auto fzahl = [&](double v) {
        ergebnis_fzahl(result, v);
        return 0;
    };
    // An overflowed sum becomes INT64_MAX/1 with izahl also INT64_MAX, so either view reads the
    // saturated value; otherwise the sum is reduced with its sign on the numerator.
    auto rzahl = [&](int64_t z, int64_t n, bool ueberlauf) {
        ergebnis_rzahl(result, ueberlauf ? Bruch(INT64_MAX, 1) : Bruch(z, n));
        normalize_rational(&result->rzahl);
        if (ueberlauf) result->izahl = INT64_MAX;
        return 0;
    };
    switch (L.term_typ) {
    case IZAHL: {
        const int64_t i = L.izahl;
        switch (R.term_typ) {
        case IZAHL: {
            int64_t s = 0;
            // The status is not needed: the value left in s is the result either way.
            checked_add(i, R.izahl, s);
            return izahl(s);
        }
        case BYTE:
            // A subtracted integer already carries its sign in R.izahl, so only a byte's sign
            // travels through c; byte sums go through umlauf_plus, not the checked sum.
            return izahl(umlauf_plus(i, c));
        case FZAHL:
            return fzahl(static_cast<double>(i) + R.fzahl);
        case RZAHL: {
            int64_t p = 0, s = 0;
            // i + p/q = (i*q + p)/q; || stops at the first overflow, leaving s unused, and each
            // intermediate must fit 64 bits, not only the reduced result.
            bool f = checked_mul(i, R.rzahl.nenner, p) || checked_add(p, R.rzahl.zaehler, s);
            return rzahl(s, R.rzahl.nenner, f);
        }
        default:
            return meldung(protokoll, "src/osra", 3364, " operanden fehler bei plus \n");
        }
    }
    case BYTE:
        // A byte with an integer or a byte gives an integer; a byte beside a float or a fraction
        // is refused.
        if (R.term_typ == IZAHL) return izahl(umlauf_plus(L.byte, R.izahl));
        if (R.term_typ == BYTE) return izahl(umlauf_plus(L.byte, c));
        return meldung(protokoll, "src/osra", 3369, " operanden fehler bei plus \n");
    case FZAHL:
        if (R.term_typ == IZAHL) return fzahl(L.fzahl + static_cast<double>(R.izahl));
        if (R.term_typ == FZAHL) return fzahl(L.fzahl + R.fzahl);
        if (R.term_typ == RZAHL) return fzahl(L.fzahl + als_double(R.rzahl));
        return meldung(protokoll, "src/osra", 3375, " operanden fehler bei plus \n");
    case RZAHL: {
        const Bruch pq = L.rzahl;
        if (R.term_typ == IZAHL) {
            int64_t jq = 0, s = 0;
            bool f = checked_mul(R.izahl, pq.nenner, jq) || checked_add(pq.zaehler, jq, s);
            return rzahl(s, pq.nenner, f);
        }
        if (R.term_typ == FZAHL) return fzahl(als_double(pq) + R.fzahl);
        if (R.term_typ == RZAHL) {
            // Example: 1/6 + 1/3 gives ps = 3, rq = 6, qs = 18, s = 9, reduced by rzahl to 1/2;
            // the products are checked in 64 bits before any reduction.
            int64_t ps = 0, rq = 0, qs = 1, s = 0;
            bool f = checked_mul(pq.zaehler, R.rzahl.nenner, ps) ||
                     checked_mul(R.rzahl.zaehler, pq.nenner, rq) ||
                     checked_mul(pq.nenner, R.rzahl.nenner, qs) || checked_add(ps, rq, s);
            return rzahl(s, qs, f);
        }
        return meldung(protokoll, "src/osra", 3401, " operanden fehler bei plus \n");
    }
    // The message shows the kind of the unevaluated left term, or NONE for a prefix sign, not the
    // kind L evaluated to.
    default:
        *protokoll << "src/osra" << 3403 << " operanden fehler bei plus "
                   << (larg ? larg->term_typ : static_cast<uint32_t>(NONE)) << "\n";
        return 1;
    }
}

namespace wort {

int32_t mal(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    // Subcode 1 is division, done as multiplication by R's reciprocal; both operands are
    // evaluated, left first, before either kind is looked at.
    const bool durch = result->izahl == 1;
    Term L, R;
    if (ip.wert(larg, &L) != 0 || ip.wert(rarg, &R) != 0) return 1;
    // Division by zero does not fail the handler: after its message the result is the integer
    // INT64_MAX and 0 is returned.
    auto unendlich = [&]() {
        ergebnis_izahl(result, INT64_MAX);
        return 0;
    };
    // The right fraction as r/s in 128 bits: the reciprocal of -2^63 has the
    // denominator 2^63, which only the product may cancel (2 / LLONG_MIN is
    // -1/2^62), so it is not narrowed on its own.
    i128 rz = R.rzahl.zaehler, rn = R.rzahl.nenner;
    if (durch) {
        // An integer divisor d becomes the fraction 1/d, so the integer-by-integer case below only
        // ever multiplies.
        if (R.term_typ == IZAHL) {
            if (R.izahl == 0) {
                meldung(ip.protokoll, "src/osra", 3417, " Division durch NULL\n");
                return unendlich();
            }
            rz = 1;
            rn = R.izahl;
            R.term_typ = RZAHL;
        } else if (R.term_typ == RZAHL) {
            if (R.rzahl.zaehler == 0) {
                meldung(ip.protokoll, "src/osra", 3428, " Division durch NULL\n");
                return unendlich();
            }
            std::swap(rz, rn);
        } else if (R.term_typ == FZAHL) {
            R.fzahl = 1.0 / R.fzahl;
        }
        // The sign moves to the numerator: dividing by -4 gives rz = -1, rn = 4, and dividing by
        // -2^63 gives rn = 2^63, which holds only in 128 bits.
        if (rn < 0) {
            rz = -rz;
            rn = -rn;
        }
    }
    // The exact product, or none where it does not fit 64 bits.
    auto rzahl = [&](i128 z, i128 n) {
        // Reduced in 128 bits before narrowing; unlike a sum, a product that does not fit makes
        // the handler return 1 rather than saturate.
        if (!Bruch::passt_128(z, n, result->rzahl))
            return meldung(ip.protokoll, "src/osra", 3675, " mal: ergebnis groesser als 64 bit\n");
        ergebnis_an_ort(result, RZAHL);
        return 0;
    };
    auto fzahl = [&](double v) {
        ergebnis_fzahl(result, v);
        return 0;
    };
    const uint32_t a = L.term_typ, b = R.term_typ;
    if (a == IZAHL || a == BOOL) {
        if (b == IZAHL || b == BOOL) {
            int64_t p;
            // Overflow does not fail the handler: checked_mul has logged and left INT64_MAX in p,
            // which becomes the result.
            ip.checked_mul(L.izahl, R.izahl, p);
            ergebnis_izahl(result, p);
            return 0;
        }
        if (b == RZAHL) return rzahl(i128(L.izahl) * rz, rn);
        if (b == FZAHL) return fzahl(static_cast<double>(L.izahl) * R.fzahl);
        return meldung(ip.protokoll, "src/osra", 3455, " operanden fehler bei *\n");
    }
    if (a == RZAHL) {
        // Reached only by a multiplication, since a division turned an integer divisor into a
        // fraction above.
        if (b == IZAHL) return rzahl(i128(L.rzahl.zaehler) * R.izahl, L.rzahl.nenner);
        if (b == RZAHL) return rzahl(i128(L.rzahl.zaehler) * rz, i128(L.rzahl.nenner) * rn);
        if (b == FZAHL) return fzahl(als_double(L.rzahl) * R.fzahl);
        return meldung(ip.protokoll, "src/osra", 3491, " operanden fehler bei *\n");
    }
    if (a == FZAHL) {
        if (b == IZAHL) return fzahl(L.fzahl * static_cast<double>(R.izahl));
        // Uses rz and rn, so a fraction divisor acts by its reciprocal; the numerator multiplies
        // in before the denominator divides.
        if (b == RZAHL) return fzahl(static_cast<double>(rz) * L.fzahl / static_cast<double>(rn));
        if (b == FZAHL) {
            double p = L.fzahl * R.fzahl;
            // A float product that overflows to infinity is logged with both factors and replaced
            // by DBL_MAX; the handler still returns 0.
            if (std::isinf(p)) {
                std::string t;
                text_anhaengen(t, L.fzahl);
                t += "*";
                text_anhaengen(t, R.fzahl);
                *ip.protokoll << "src/osra" << 3467 << " operanden fehler bei " << t << "\n";
                return fzahl(DBL_MAX);
            }
            return fzahl(p);
        }
        return meldung(ip.protokoll, "src/osra", 3472, " operanden fehler bei *\n");
    }
    return meldung(ip.protokoll, "src/osra", 3494, " operanden fehler bei mal\n");
}

int32_t inkrement(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    // A left operand marks the postfix form x++, a right one the prefix form ++x; subcode 0
    // increments, any other decrements.
    Term* op = larg ? larg : rarg;
    const bool postfix = larg != nullptr;
    const int64_t delta = result->izahl == 0 ? 1 : -1;
    int64_t* zelle = nullptr;
    if (op->term_typ == VARIABLE) {
        Var* v = ip.var_von(op->lokal, op->izahl);
        if (!v) return 1;
        if (v->typ != V_IZAHL) {
            *ip.protokoll << "src/osra" << 2729 << " " << v->name << " ist keine izahl\n";
            return 1;
        }
        zelle = &v->izahl;
    } else if (ist_index(op)) {
        Term it;
        // The index is evaluated before the vector variable is looked up, and must be an integer.
        if (ip.wert(op->rarg, &it) != 0)
            return meldung(ip.protokoll, "src/osra", 2745, " index fehler bei ++/--\n");
        if (it.term_typ != IZAHL)
            return meldung(ip.protokoll, "src/osra", 2747, " index keine ganzzahl bei ++/--\n");
        if (!op->larg || op->larg->term_typ != VARIABLE)
            return meldung(ip.protokoll, "src/osra", 2774, " fehler\n");
        Var* v = ip.var_von(op->larg->lokal, op->larg->izahl);
        if (!v) return 1;
        if (v->typ != V_IVECTOR || !v->obj)
            return meldung(ip.protokoll, "src/osra", 2772, " fehler\n");
        IVektor& b = *v->ivector();
        // Bounds are checked before the cell's address is taken; the pointer is used at once, with
        // nothing in between touching the vector.
        if (ausserhalb(it.izahl, b.size())) {
            *ip.protokoll << "src/osra" << 2760 << " arrayindex " << it.izahl << " <0 oder >= max "
                          << b.size() << "\n";
            return 1;
        }
        zelle = &b[static_cast<size_t>(it.izahl)];
    } else {
        *ip.protokoll << "src/osra" << 2776 << " operand von ++/-- muss variable sein "
                      << op->term_typ << "\n";
        return 1;
    }
    const int64_t alt = *zelle;
    *zelle = umlauf_plus(alt, delta);
    ergebnis_izahl(result, postfix ? alt : *zelle);
    return 0;
}

} // namespace wort
