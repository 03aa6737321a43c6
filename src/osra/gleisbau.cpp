// Track points ("src/osra"): a float vector (x, y, w) is moved along the next
// piece of track, a straight of a length or an arc of radius and angle, so
// repeated steps lay pieces that join with the same heading. Reached through
// the word gleisbau and through "+=" / "-=" on a track point ("-=" mirrors).
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/wortliste.h"

#include <cmath>
#include <iterator>
#include <ostream>

namespace {

constexpr double VIERTEL = 1.5707963267948966;
constexpr double VOLL = 6.283185307179586;

bool ist_zahl(const Term& t) {
    return t.term_typ == IZAHL || t.term_typ == RZAHL || t.term_typ == FZAHL;
}

} // namespace

namespace wort {

namespace {

// gleisbau -> var "gleisbau" stueck
int32_t gleisbau(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    if (larg->term_typ != VARIABLE)
        return meldung(ip.protokoll, "src/osra", 7626, " gpleisbau li_arg keine Var\n");
    Term v;
    if (ip.wert(rarg, &v) != 0)
        return meldung(ip.protokoll, "src/osra", 7629, " gleisbau auswertungsfehler\n");
    return gleis_schritt(ip, larg, v, result->izahl == 3, result);
}

} // namespace

int32_t gleis_schritt(Lauf& ip, Term* larg, Term& v, bool gespiegelt, Term* result) {
    if (!ist_zahl(v) && v.term_typ != FVECTOR && v.term_typ != TERMLIST)
        return meldung(ip.protokoll, "src/osra", 7635,
                       " gleisplus re_arg muss fzahl oder fvector sein\n");
    auto punkt = [&]() -> FVektor* {
        Var* g = ip.var_von(larg->lokal, larg->izahl);
        if (!g) return nullptr;
        FVektor* fv = g->gehaltener_fvektor();
        if (!fv) {
            meldung(ip.protokoll, "src/osra", 7638, " gleisbau linksarg kein FVECTOR\n");
            return nullptr;
        }
        if (fv->size() < 3) {
            meldung(ip.protokoll, "src/osra", 7639, " gleisbau linksarg FVECTOR zu kurz\n");
            return nullptr;
        }
        return fv;
    };
    if (!punkt()) return 1;

    bool gerade = ist_zahl(v);
    double l = 0.0, r = 0.0, a = 0.0;
    if (gerade) {
        ip.zu_fzahl(v);
        l = v.fzahl;
    } else if (v.term_typ == FVECTOR) {
        if (!v.obj || v.fvector()->size() < 2)
            return meldung(ip.protokoll, "src/osra", 7635,
                           " gleisplus re_arg muss fzahl oder fvector sein\n");
        r = (*v.fvector())[0];
        a = (*v.fvector())[1];
    } else {
        // Held by the value while its items run.
        std::shared_ptr<void> halt = v.obj;
        TermListe* liste = v.termlist();
        if (!liste || liste->size() < 2)
            return meldung(ip.protokoll, "src/osra", 7635,
                           " gleisplus re_arg muss fzahl oder fvector sein\n");
        double* ziel[2] = {&r, &a};
        for (size_t i = 0; i < 2; ++i) {
            Term w;
            if (ip.wert(&(*liste)[i], &w) != 0)
                return meldung(ip.protokoll, "src/osra", 7629, " gleisbau auswertungsfehler\n");
            if (!ist_zahl(w))
                return meldung(ip.protokoll, "src/osra", 7635,
                               " gleisplus re_arg muss fzahl oder fvector sein\n");
            ip.zu_fzahl(w);
            *ziel[i] = w.fzahl;
        }
    }

    // Looked up again: the items may have run code that replaced the vector.
    FVektor* gp = punkt();
    if (!gp) return 1;
    double x = (*gp)[0], y = (*gp)[1], w = (*gp)[2];
    if (gerade) {
        if (gespiegelt) l = -l;
        x = x + std::cos(w) * l;
        y = y + std::sin(w) * l;
    } else {
        if (gespiegelt) a = -a;
        const double dx = (std::cos(VIERTEL - w - a) - std::cos(VIERTEL - w)) * r;
        const double dy = (std::sin(VIERTEL - w) - std::sin(VIERTEL - w - a)) * r;
        // A right turn is the left turn with the radius negated.
        if (a > 0) {
            x = x + dx;
            y = y + dy;
        } else {
            x = x - dx;
            y = y - dy;
        }
        w = w + a;
        if (w > VOLL) w = w - VOLL;
        if (w < 0) w = w + VOLL;
    }
    (*gp)[0] = x;
    (*gp)[1] = y;
    (*gp)[2] = w;
    result->leeren();
    return 0;
}

WortGruppe woerter_gleisbau() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- track points
        {"gleisbau", &gleisbau, 0, 9, beide(7624, " gleisbau braucht li+re arg\n")},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
