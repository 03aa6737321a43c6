// Turtle graphics ("src/osra"): logo_start places the turtle, logo_strecke
// moves it straight ahead and logo_bogen along an arc, each move drawn into
// the open document. The state is LOGO_X, LOGO_Y and LOGO_W, so a program
// may read and set it between the moves; each move starts where the last ended.
#include "osra/kern.h"
#include "osra/svg.h"
#include "osra/wortliste.h"

#include <cmath>
#include <iterator>
#include <ostream>

namespace {

constexpr double VIERTEL = 1.5707963267948966;

// An item taken as a float: false for a value that is no number.
bool als_zahl(Lauf& ip, Term& t, double& out) {
    if (!svg_ist_zahl(t)) return false;
    ip.zu_fzahl(t);
    out = t.fzahl;
    return true;
}

} // namespace

namespace wort {

namespace {

// logo_start -> "logo_start" ["(" [x] "," [y] "," [w] ")"]
int32_t logo_start(Lauf& ip, Term*, Term* rarg, Term* result) {
    TermListe* l = svg_liste(rarg);
    if (l) {
        if (l->size() > 3)
            return meldung(ip.protokoll, "src/osra", 7420, " logo_start arg fehler\n");
        double neu[3] = {0.0, 0.0, 0.0};
        bool gegeben[3] = {false, false, false};
        for (size_t i = 0; i < l->size(); ++i) {
            Term* item = &(*l)[i];
            if (item->term_typ == NONE) continue; // left empty: the value stays
            Term v;
            if (ip.wert(item, &v) != 0) return 1;
            if (!als_zahl(ip, v, neu[i]))
                return meldung(ip.protokoll, "src/osra", 7420, " logo_start arg fehler\n");
            gegeben[i] = true;
        }
        // A value left empty stays as the program set it, whatever its kind.
        const Vordefiniert slots[3] = {VD_LOGO_X, VD_LOGO_Y, VD_LOGO_W};
        for (size_t i = 0; i < 3; ++i)
            if (gegeben[i]) svg_var_setzen(ip, slots[i], neu[i]);
    }
    ergebnis_null(result);
    return 0;
}

// logo_strecke -> "logo_strecke" laenge | "(" laenge ["," breite ["," farbe]] ")"
int32_t logo_strecke(Lauf& ip, Term*, Term* rarg, Term* result) {
    double breite = svg_var_lesen(ip, VD_STRICH), laenge = 0.0;
    std::string farbe = "black";
    Term v;
    if (TermListe* l = svg_liste(rarg)) {
        if (l->empty() || l->size() > 3)
            return meldung(ip.protokoll, "src/osra", 7450, " logo_strecke arg fehler\n");
        auto item = [&](size_t i) { return &(*l)[i]; };
        if (l->size() == 3) {
            if (ip.wert(item(2), &v) != 0) return 1;
            if (v.term_typ != TEXT)
                return meldung(ip.protokoll, "src/osra", 7455, " logo_strecke farbe kein Text\n");
            farbe = v.text;
        }
        if (l->size() >= 2) {
            v.leeren();
            if (ip.wert(item(1), &v) != 0) return 1;
            if (!als_zahl(ip, v, breite))
                return meldung(ip.protokoll, "src/osra", 7450, " logo_strecke arg fehler\n");
        }
        v.leeren();
        if (ip.wert(item(0), &v) != 0) return 1;
    } else if (ip.wert(rarg, &v) != 0) {
        return 1;
    }
    if (!als_zahl(ip, v, laenge))
        return meldung(ip.protokoll, "src/osra", 7450, " logo_strecke arg fehler\n");

    std::string* d = svg_zeichenziel(ip, 7440, "logo_strecke");
    if (!d) return 1;
    const double x0 = svg_var_lesen(ip, VD_LOGO_X), y0 = svg_var_lesen(ip, VD_LOGO_Y);
    const double h = svg_var_lesen(ip, VD_LOGO_W);
    const double x1 = x0 + std::cos(h) * laenge, y1 = y0 + std::sin(h) * laenge;
    const SvgKoord k(ip);
    svg_linie(*d, k, k.x(x0), k.y(y0), k.x(x1), k.y(y1), breite, farbe);
    svg_var_setzen(ip, VD_LOGO_X, x1);
    svg_var_setzen(ip, VD_LOGO_Y, y1);
    ergebnis_null(result);
    return 0;
}

// logo_bogen -> "logo_bogen" "(" r "," w ["," [breite] ["," farbe]] ")"
int32_t logo_bogen(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    TermListe* l = svg_liste(rarg);
    if (larg || !l) return meldung(ip.protokoll, "src/osra", 7517, " logo_bogen fehler\n");
    if (l->size() < 2 || l->size() > 4)
        return meldung(ip.protokoll, "src/osra", 7520, " logo_bogen arg fehler\n");
    auto item = [&](size_t i) { return &(*l)[i]; };
    double breite = svg_var_lesen(ip, VD_STRICH), r = 0.0, w = 0.0;
    std::string farbe = "black";
    Term v;
    if (l->size() == 4) {
        if (ip.wert(item(3), &v) != 0) return 1;
        if (v.term_typ != TEXT)
            return meldung(ip.protokoll, "src/osra", 7528, " logo_bogen farbe kein Text\n");
        farbe = v.text;
    }
    if (l->size() >= 3 && item(2)->term_typ != NONE) {
        v.leeren();
        if (ip.wert(item(2), &v) != 0) return 1;
        if (!als_zahl(ip, v, breite))
            return meldung(ip.protokoll, "src/osra", 7520, " logo_bogen arg fehler\n");
    }
    for (size_t i = 0; i < 2; ++i) {
        v.leeren();
        if (ip.wert(item(i), &v) != 0) return 1;
        if (!als_zahl(ip, v, i == 0 ? r : w))
            return meldung(ip.protokoll, "src/osra", 7520, " logo_bogen arg fehler\n");
    }

    std::string* d = svg_zeichenziel(ip, 7518, "logo_bogen");
    if (!d) return 1;
    const double x0 = svg_var_lesen(ip, VD_LOGO_X), y0 = svg_var_lesen(ip, VD_LOGO_Y);
    const double h = svg_var_lesen(ip, VD_LOGO_W);
    double sx, sy, ex, ey, nx, ny;
    if (w > 0) {
        // Left turn: the centre lies left of the heading, the turtle ends at E.
        const double cx = x0 - std::cos(h - VIERTEL) * r, cy = y0 - std::sin(h - VIERTEL) * r;
        sx = x0;
        sy = y0;
        ex = cx + std::cos(h + w - VIERTEL) * r;
        ey = cy + std::sin(h + w - VIERTEL) * r;
        nx = ex;
        ny = ey;
    } else {
        // Right turn: drawn backwards, so the arc still runs counter-clockwise.
        const double cx = x0 + std::cos(h - VIERTEL) * r, cy = y0 + std::sin(h - VIERTEL) * r;
        ex = x0;
        ey = y0;
        sx = cx - std::cos(h + w - VIERTEL) * r;
        sy = cy - std::sin(h + w - VIERTEL) * r;
        nx = sx;
        ny = sy;
    }
    const SvgKoord k(ip);
    svg_bogen_pfad(*d, k, k.x(sx), k.y(sy), k.pixel * (k.einheit * r), w > SVG_PI || w < -SVG_PI,
                   k.x(ex), k.y(ey), breite, farbe);
    svg_var_setzen(ip, VD_LOGO_X, nx);
    svg_var_setzen(ip, VD_LOGO_Y, ny);
    svg_var_setzen(ip, VD_LOGO_W, h + w);
    ergebnis_null(result);
    return 0;
}

} // namespace

WortGruppe woerter_schildkroete() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- turtle graphics
        {"logo_start", &logo_start, 0, 9, ohne_links(7418, " logo_start fehler: Was soll linkes Argument?\n")},
        {"logo_strecke", &logo_strecke, 0, 9, nur_rechts(7439, " logo_strecke fehler\n")},
        {"logo_bogen", &logo_bogen, 0, 9},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
