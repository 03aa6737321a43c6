// SVG drawing words ("src/osra"): axes, points, segments, lines, rectangles,
// polygons, circles, arcs, curves of user functions, fever charts and texts,
// each appending its element to the open document. The items of every word
// go through the one item parser of svg.h; the document is fetched only when
// the element is written, after every item ran.
#include "osra/kern.h"
#include "osra/svg.h"
#include "osra/wortliste.h"

#include <cmath>
#include <iterator>
#include <ostream>

namespace {

// The tail of a filled element: stroke, fill and the end of the tag.
void strich_und_fuellung(std::string& d, const SvgKoord& k, const SvgStil& s) {
    // svg_strich closes the caller's last attribute with its leading quote, so every caller ends
    // its attribute value without a quote.
    svg_strich(d, k, s.sd, s.sf);
    d += "' fill='";
    d += s.ff;
    d += "' />\n";
}

// Ticks counted before they are drawn, so no spacing makes the loop endless.
constexpr double MAX_STRICHE = 100000.0;
// Every point of a curve is text in memory before the element is written.
constexpr double MAX_ZWISCHENPUNKTE = 1000000.0;

// Truncates toward zero inside the int32 range, so 7.9 gives 7 and -7.9 gives -7. Values below the
// range give INT32_MIN, values at or above 2147483647 give INT32_MAX, and NaN gives 0. The checks
// keep the cast within range.
int32_t q32(double d) {
    if (!(d > -2147483648.0)) return d < 0 ? INT32_MIN : 0;
    if (d >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(d);
}

// A refusal of a drawing word; with `nach` set, the value at fault (an item's
// kind, a count) stands between `text` and `nach`.
struct SvgMeldung {
    long nr = 0;
    const char* text = nullptr;
    const char* nach = nullptr;
    // Without nach, the fixed text goes out through meldung and its result is returned. With nach,
    // the value sits between the two texts, for example " svg_strecke arg fehler '" 7 "'", and the
    // result is 1.
    int32_t schreiben(Lauf& ip, long wert) const {
        if (!nach) return meldung(ip.protokoll, "src/osra", nr, text);
        *ip.protokoll << "src/osra" << nr << text << wert << nach;
        return 1;
    }
};

// The numbers a word takes from its list: a number fills the next of `max`
// places; a vector of `vektor` elements (0: the word takes none) fills the
// next ones, or all of them when it is as long as all places together.
struct SvgZahlen {
    // max is the number of places, min the count needed at the end, and vektor the one vector
    // length taken.
    int max, min;
    size_t vektor;
    SvgMeldung zu_viele, falsch, zu_wenige;
};

// The items left in the list into z[0..max), options applied on the way; n
// counts the filled places. An item that is neither goes to `anders`
// (0: taken, 1: refused with its message, 2: not taken either).
template <class Anders>
int32_t zahlen_sammeln(Lauf& ip, SvgListe& liste, const SvgZahlen& art, double* z, int& n,
                       Anders anders) {
    SvgPosten p;
    // Uses weiter, so option texts anywhere in the rest of the list are applied and never reach
    // the number check.
    for (int32_t st; (st = liste.weiter(p)) != 2;) {
        if (st != 0) return 1;
        if (p.art == SvgPosten::ZAHL) {
            if (n == art.max) return art.zu_viele.schreiben(ip, n);
            z[n++] = p.zahl;
        } else if (art.vektor != 0 && p.art == SvgPosten::VEKTOR && p.groesse() == art.vektor) {
            const int laenge = static_cast<int>(art.vektor);
            if (laenge == art.max) n = 0;
            if (n > art.max - laenge) return art.zu_viele.schreiben(ip, n);
            for (size_t i = 0; i < art.vektor; ++i) z[n++] = p.element(i);
        } else if (int32_t sa = anders(p); sa != 2) {
            if (sa != 0) return 1;
        } else {
            return art.falsch.schreiben(ip, static_cast<long>(p.wert.term_typ));
        }
    }
    // Checked only after the last item, so missing numbers are reported with the count that was
    // filled.
    if (n < art.min) return art.zu_wenige.schreiben(ip, n);
    return 0;
}

// Without a handler, every item that is neither a number nor a vector of the right length is
// refused with falsch.
int32_t zahlen_sammeln(Lauf& ip, SvgListe& liste, const SvgZahlen& art, double* z, int& n) {
    return zahlen_sammeln(ip, liste, art, z, n, [](const SvgPosten&) { return 2; });
}

// The float vector variable a word was given in place of a list; null after
// message nr (or the variable's own) when the operand is no such variable.
Var* vektorvariable(Lauf& ip, Term* rarg, long nr, const char* text) {
    // Only a plain variable term is taken; var_von finds it by its lokal flag and number. A null
    // from var_von is returned as it is, without message nr.
    if (!rarg || rarg->term_typ != VARIABLE) {
        meldung(ip.protokoll, "src/osra", nr, text);
        return nullptr;
    }
    Var* v = ip.var_von(rarg->lokal, rarg->izahl);
    if (v && !v->gehaltener_fvektor()) {
        meldung(ip.protokoll, "src/osra", nr, text);
        return nullptr;
    }
    return v;
}

} // namespace

namespace wort {

namespace {

// svg_kreuz -> "svg_kreuz" [zahl | "(" dx "," dy ")"]
int32_t svg_kreuz(Lauf& ip, Term*, Term* rarg, Term* result) {
    // The default spacing is 10 times EINHEIT on both axes, for example 10 when EINHEIT is 1.
    const double einheit = svg_var_lesen(ip, VD_EINHEIT);
    double dx = 10.0 * einheit, dy = dx;
    if (rarg) {
        Term v;
        if (ip.wert(rarg, &v) != 0)
            return meldung(ip.protokoll, "src/osra", 6692, " svg_kreuz Rechtsargument Fehler\n");
        // From a list only the first two items are evaluated, and both must be numbers; any
        // further items are never evaluated.
        if (v.term_typ == TERMLIST && v.obj) {
            SvgStil stil(ip);
            SvgListe liste(ip, v.termlist(), 0, stil);
            SvgPosten a, b;
            int32_t sa = liste.roh(a);
            if (sa == 1) return 1;
            // The second item is read only when the first was read; either failure aborts at once,
            // and its message is already written.
            int32_t sb = sa == 0 ? liste.roh(b) : 2;
            if (sb == 1) return 1;
            if (sa != 0 || sb != 0 || a.art != SvgPosten::ZAHL || b.art != SvgPosten::ZAHL)
                return meldung(ip.protokoll, "src/osra", 6701, " svg_kreuz rechtsoperand fehler\n");
            dx = a.zahl;
            dy = b.zahl;
        } else if (v.term_typ == IZAHL) {
            dx = dy = static_cast<double>(v.izahl);
        } else if (v.term_typ == FZAHL) {
            // A float spacing is truncated: 2.7 gives 2, and 0.5 gives 0, which the check below
            // refuses.
            dx = dy = std::trunc(v.fzahl);
        } else {
            return meldung(ip.protokoll, "src/osra", 6701, " svg_kreuz rechtsoperand fehler\n");
        }
    }
    // Written with negated comparisons so that NaN fails as well as zero and negative values.
    if (!(dx > 0.0) || !(dy > 0.0) || !std::isfinite(dx) || !std::isfinite(dy))
        return meldung(ip.protokoll, "src/osra", 6701, " svg_kreuz rechtsoperand fehler\n");

    const SvgKoord k(ip);
    // oben is the distance of the x axis from the top edge, in user units.
    const double oben = k.hoehe - k.hoch;
    // The first tick lies at a whole number of spacings from the origin. For rechts 55 and dx 10,
    // q32(5.5) = 5 gives sx0 = 5, and the ticks 5, 15, ... include the origin at 55. q32 keeps a
    // huge ratio from overflowing the cast.
    const double sx0 = k.rechts - q32(k.rechts / dx) * dx;
    const double sy0 = oben - q32(oben / dy) * dy;
    // The ticks are counted before drawing: (breite - sx0) / dx, for example 100 / 10 = 10 per
    // axis. More than MAX_STRICHE refuses the word before the document is touched.
    if ((k.breite - sx0) / dx > MAX_STRICHE || (k.hoehe - sy0) / dy > MAX_STRICHE)
        return meldung(ip.protokoll, "src/osra", 6703, " svg_kreuz zu viele Teilstriche\n");
    // Fetched only after every check, so a refused call leaves the document unchanged.
    std::string* d = svg_zeichenziel(ip, 6687, "svg_kreuz");
    if (!d) return 1;
    // Axes and ticks use a fixed stroke of width 1 in black; STRICH and the options do not apply
    // to them.
    auto strich_linie = [&](double x1, double y1, double x2, double y2) {
        *d += "<line x1='";
        svg_zahl(*d, x1);
        *d += "' y1='";
        svg_zahl(*d, y1);
        *d += "' x2='";
        svg_zahl(*d, x2);
        *d += "' y2='";
        svg_zahl(*d, y2);
        *d += "' stroke-width='1.0' stroke='black' />\n";
    };
    // The x axis runs across the whole width at the origin's height, and the y axis runs over the
    // whole height at the origin's x.
    const double y0 = k.pixel * (oben * k.einheit);
    strich_linie(0.0, y0, k.pixel * (k.breite * k.einheit), y0);
    const double x0 = k.pixel * (k.rechts * k.einheit);
    strich_linie(x0, 0.0, x0, k.pixel * (k.hoehe * k.einheit));
    // Counted as well as compared: far from zero s + dx may round back to s.
    long n = 0;
    // Each tick reaches 1.5 user units to either side of its axis, scaled by EINHEIT and PIXEL
    // like the positions.
    for (double s = sx0; s < k.breite && n <= MAX_STRICHE; s += dx, ++n)
        strich_linie(k.pixel * (k.einheit * s), k.pixel * ((oben + 1.5) * k.einheit),
                     k.pixel * (k.einheit * s), k.pixel * ((oben - 1.5) * k.einheit));
    n = 0;
    for (double s = sy0; s < k.hoehe && n <= MAX_STRICHE; s += dy, ++n)
        strich_linie(k.pixel * ((k.rechts - 1.5) * k.einheit), k.pixel * (k.einheit * s),
                     k.pixel * ((k.rechts + 1.5) * k.einheit), k.pixel * (k.einheit * s));
    ergebnis_null(result);
    return 0;
}

// svg_punkt -> "svg_punkt" fvector_var | "(" item {"," item} ")"
int32_t svg_punkt(Lauf& ip, Term*, Term* rarg, Term* result) {
    // In this word sd, from STRICH or "sd=", is the radius and sf the fill colour.
    SvgStil stil(ip);
    double xy[2] = {0.0, 0.0};
    int n = 0;
    if (TermListe* l = svg_liste(rarg)) {
        SvgListe liste(ip, l, O_SD | O_SF, stil);
        // Exactly two numbers, or one vector of two, which replaces both places.
        static constexpr SvgZahlen art{2,
                                       2,
                                       2,
                                       {6751, " svg_punkt arg fehler\n"},
                                       {6758, " svg_punkt arg fehler\n"},
                                       {6770, " svg_punkt fehler\n"}};
        if (zahlen_sammeln(ip, liste, art, xy, n) != 0) return 1;
    } else {
        Var* v = vektorvariable(ip, rarg, 6768, " svg_punkt fehler\n");
        if (!v) return 1;
        // The variable must hold exactly two elements.
        if (v->fvector()->size() != 2)
            return meldung(ip.protokoll, "src/osra", 6764, " svg_punkt vektor fehler\n");
        xy[0] = (*v->fvector())[0];
        xy[1] = (*v->fvector())[1];
        n = 2;
    }
    std::string* d = svg_zeichenziel(ip, 6739, "svg_punkt");
    if (!d) return 1;
    const SvgKoord k(ip);
    *d += "<circle cx='";
    svg_zahl(*d, k.x(k.einheit * xy[0]));
    *d += "' cy='";
    svg_zahl(*d, k.y(k.einheit * xy[1]));
    *d += "' r='";
    // The radius is scaled by PIXEL only.
    svg_zahl(*d, k.strich(stil.sd));
    *d += "' fill='";
    *d += stil.sf;
    *d += "' />\n";
    ergebnis_null(result);
    return 0;
}

// svg_strecke -> "svg_strecke" "(" item {"," item} ")"
int32_t svg_strecke(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    TermListe* l = svg_liste(rarg);
    // Checked here because this word's table row carries no operand check.
    if (larg || !l)
        return meldung(ip.protokoll, "src/osra", 6795, " operanden fehler bei svg_strecke \n");
    SvgStil stil(ip);
    SvgListe liste(ip, l, O_SD | O_SF, stil);
    double c[4] = {0, 0, 0, 0};
    int n = 0;
    // Exactly four numbers; a vector of two stands for one point, so ((1,2),(3,4)) is accepted.
    // The wrong-item and too-few messages show the kind or the count.
    static constexpr SvgZahlen art{4,
                                   4,
                                   2,
                                   {6808, " svg_strecke arg fehler\n"},
                                   {6816, " svg_strecke arg fehler '", "'\n"},
                                   {6818, " svg_strecke arg fehler ", "\n"}};
    if (zahlen_sammeln(ip, liste, art, c, n) != 0) return 1;
    std::string* d = svg_zeichenziel(ip, 6796, "svg_strecke");
    if (!d) return 1;
    const SvgKoord k(ip);
    svg_linie(*d, k, k.x(c[0]), k.y(c[1]), k.x(c[2]), k.y(c[3]), stil.sd, stil.sf);
    ergebnis_null(result);
    return 0;
}

// svg_gerade -> "svg_gerade" fvector_var | "(" item {"," item} ")"
// The line a * y = b * x + c; two values (m, c) stand for (1, m, c).
int32_t svg_gerade(Lauf& ip, Term*, Term* rarg, Term* result) {
    SvgStil stil(ip);
    double w[3] = {0, 0, 0};
    int n = 0;
    // Two or three numbers, or one vector of three, which fills all places. The same description
    // is used by the variable branch, and its zu_wenige message serves the degenerate line below.
    static constexpr SvgZahlen art{3,
                                   2,
                                   3,
                                   {6846, " svg_gerade zu viele Zahlen\n"},
                                   {6853, " svg_gerade arg fehler '", "'\n"},
                                   {6865, " svg_gerade arg fehler ", "\n"}};
    if (TermListe* l = svg_liste(rarg)) {
        SvgListe liste(ip, l, O_SD | O_SF, stil);
        if (zahlen_sammeln(ip, liste, art, w, n) != 0) return 1;
    } else {
        Var* v = vektorvariable(ip, rarg, 6862, " svg_gerade fehler\n");
        if (!v) return 1;
        // The variable needs at least three elements, and any beyond the third are ignored.
        if (v->fvector()->size() < 3)
            return meldung(ip.protokoll, "src/osra", 6862, " svg_gerade fehler\n");
        for (int i = 0; i < 3; ++i) w[i] = (*v->fvector())[static_cast<size_t>(i)];
        n = 3;
    }
    // Two values (m, c) become (1, m, c): for example, (2, 1) is a = 1, b = 2, c = 1, the line y =
    // 2x + 1.
    if (n == 2) {
        w[2] = w[1];
        w[1] = w[0];
        w[0] = 1.0;
    }
    const double a = w[0], b = w[1], c = w[2];
    const SvgKoord k(ip);
    double x1, y1, x2, y2;
    // A line that is not vertical runs from the left edge (x = -rechts) to the right edge. With
    // breite 100 and rechts 50, (1, 2, 1) gives (-50, -99) to (50, 101). A NaN a also takes this
    // branch.
    if (a != 0.0 || std::isnan(a)) {
        x1 = -k.rechts;
        x2 = k.breite - k.rechts;
        y1 = (b * x1) / a + c / a;
        y2 = (b * x2) / a + c / a;
    } else {
        // 0 = b * x + c: with b = 0 as well there is no line to draw.
        if (b == 0.0) return art.zu_wenige.schreiben(ip, n);
        // A vertical line x = -c / b runs from the bottom edge to the top edge.
        x1 = x2 = -c / b;
        y1 = -k.hoch;
        y2 = k.hoehe - k.hoch;
    }
    std::string* d = svg_zeichenziel(ip, 6834, "svg_gerade");
    if (!d) return 1;
    const double e = k.einheit;
    svg_linie(*d, k, k.x(e * x1), k.y(e * y1), k.x(e * x2), k.y(e * y2), stil.sd, stil.sf);
    ergebnis_null(result);
    return 0;
}

// svg_rechteck -> "svg_rechteck" "(" x "," y "," breite "," hoehe {"," option} ")"
int32_t svg_rechteck(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    TermListe* l = svg_liste(rarg);
    if (larg || !l)
        return meldung(ip.protokoll, "src/osra", 6902, " operanden fehler bei svg_rechteck \n");
    SvgStil stil(ip);
    SvgListe liste(ip, l, O_SD | O_SF | O_FF, stil);
    double c[4] = {0, 0, 0, 0};
    int n = 0;
    // Exactly four numbers; vektor 0 makes any vector a wrong item.
    static constexpr SvgZahlen art{4,
                                   4,
                                   0,
                                   {6919, " svg_rechteck arg fehler\n"},
                                   {6926, " svg_rechteck arg fehler\n"},
                                   {6928, " svg_rechteck arg fehler ", "\n"}};
    if (zahlen_sammeln(ip, liste, art, c, n) != 0) return 1;
    std::string* d = svg_zeichenziel(ip, 6903, "svg_rechteck");
    if (!d) return 1;
    const SvgKoord k(ip);
    *d += "<rect x='";
    svg_zahl(*d, k.x(c[0]));
    *d += "' y='";
    // SVG places a rectangle by its top-left corner, so the top edge y + h is converted. With
    // hoehe 100, hoch 50, y 10, h 20 and einheit and pixel 1, the result is 100 - 50 - 10 - 20 =
    // 20.
    svg_zahl(*d, k.pixel * ((((k.hoehe - k.hoch) - c[1]) - c[3]) * k.einheit));
    *d += "' width='";
    // Width and height are lengths, scaled without the origin shift.
    svg_zahl(*d, k.laenge(c[2]));
    *d += "' height='";
    svg_zahl(*d, k.laenge(c[3]));
    strich_und_fuellung(*d, k, stil);
    ergebnis_null(result);
    return 0;
}

// svg_polygon -> "svg_polygon" "(" punkt {"," punkt | "," option} ")"
// punkt -> x "," y | fvector
int32_t svg_polygon(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    TermListe* l = svg_liste(rarg);
    if (larg || !l)
        return meldung(ip.protokoll, "src/osra", 6997, " operanden fehler1 bei svg_polygon \n");
    SvgStil stil(ip);
    SvgListe liste(ip, l, O_SD | O_SF | O_FF, stil);
    std::vector<double> punkte;
    SvgPosten p, y;
    // Options are applied only where a point begins. The y after a number is read raw, so an
    // option text in that place is refused as no number. A vector of at least two elements gives
    // one point from its first two. An empty list writes an empty points attribute.
    for (int32_t st; (st = liste.weiter(p)) != 2;) {
        if (st != 0) return 1;
        if (p.art == SvgPosten::ZAHL) {
            int32_t sy = liste.roh(y);
            if (sy == 1) return 1;
            if (sy == 2)
                return meldung(ip.protokoll, "src/osra", 7016,
                               " operanden fehler2 bei svg_polygon \n");
            if (y.art != SvgPosten::ZAHL)
                return meldung(ip.protokoll, "src/osra", 7022,
                               " operanden fehler3 bei svg_polygon \n");
            punkte.push_back(p.zahl);
            punkte.push_back(y.zahl);
        } else if (p.art == SvgPosten::VEKTOR && p.groesse() >= 2) {
            punkte.push_back(p.element(0));
            punkte.push_back(p.element(1));
        } else {
            *ip.protokoll << "src/osra" << 7045 << " svg_polygon arg fehler4 " << p.wert.term_typ
                          << "\n";
            return 1;
        }
    }
    std::string* d = svg_zeichenziel(ip, 6998, "svg_polygon");
    if (!d) return 1;
    const SvgKoord k(ip);
    // The points alone are written in the short number form.
    *d += "<polygon points='";
    // punkte only ever grows by pairs, so i + 1 always exists.
    for (size_t i = 0; i < punkte.size(); i += 2) {
        text_anhaengen(*d, k.x(punkte[i]));
        *d += ' ';
        text_anhaengen(*d, k.y(punkte[i + 1]));
        *d += ' ';
    }
    strich_und_fuellung(*d, k, stil);
    ergebnis_null(result);
    return 0;
}

// svg_winkel -> "svg_winkel" "(" x "," y "," laenge "," winkel {"," option} ")"
int32_t svg_winkel(Lauf& ip, Term*, Term* rarg, Term* result) {
    TermListe* l = svg_liste(rarg);
    // The item count is checked before evaluation: four numbers plus at most two options.
    if (!l || l->size() < 4 || l->size() > 6)
        return meldung(ip.protokoll, "src/osra", 7063, " svg_winkel arg fehler\n");
    SvgStil stil(ip);
    SvgListe liste(ip, l, O_SD | O_SF, stil);
    double c[4] = {0, 0, 0, 0};
    int n = 0;
    // The numbers are exactly x, y, length and angle; vectors are refused.
    static constexpr SvgZahlen art{4,
                                   4,
                                   0,
                                   {7074, " svg_winkel zu viele Zahlen\n"},
                                   {7080, " svg_winkel arg fehler '", "'\n"},
                                   {7082, " svg_winkel arg fehler ", "\n"}};
    if (zahlen_sammeln(ip, liste, art, c, n) != 0) return 1;
    std::string* d = svg_zeichenziel(ip, 7061, "svg_winkel");
    if (!d) return 1;
    const SvgKoord k(ip);
    // The end point lies at the given length from the start in the direction of the angle, in
    // radians. The sine is subtracted because SVG y grows downward, so an angle of pi/2 and length
    // 10 ends 10 units above the start.
    const double x2 = k.pixel * (((k.rechts + c[0]) + std::cos(c[3]) * c[2]) * k.einheit);
    const double y2 = k.pixel * ((((k.hoehe - k.hoch) - c[1]) - std::sin(c[3]) * c[2]) * k.einheit);
    svg_linie(*d, k, k.x(c[0]), k.y(c[1]), x2, y2, stil.sd, stil.sf);
    ergebnis_null(result);
    return 0;
}

// svg_kreis -> "svg_kreis" fvector_var | "(" mitte {"," option} ")"
// mitte -> x "," y "," r | fvector3 | fvector2 "," r
int32_t svg_kreis(Lauf& ip, Term*, Term* rarg, Term* result) {
    SvgStil stil(ip);
    double c[3] = {0, 0, 0};
    int n = 0;
    if (TermListe* l = svg_liste(rarg)) {
        SvgListe liste(ip, l, O_SD | O_SF | O_FF, stil);
        // Three numbers, or a vector of three, or the handler below for a vector of two.
        static constexpr SvgZahlen art{3,
                                       3,
                                       3,
                                       {7110, " svg_kreis arg fehler\n"},
                                       {7127, " svg_kreis arg fehler '", "'\n"},
                                       {7139, " svg_kreis unvollstaendig\n"}};
        // A centre vector of two takes the radius from the very next item.
        auto mitte_und_radius = [&](const SvgPosten& p) -> int32_t {
            // Because the handler sets n to 3, numbers given before the vector are overwritten.
            if (p.art != SvgPosten::VEKTOR || p.groesse() != 2) return 2;
            c[0] = p.element(0);
            c[1] = p.element(1);
            SvgPosten r;
            int32_t sr = liste.roh(r);
            if (sr == 1) return 1;
            // The radius is read raw, so an option text in its place is refused.
            if (sr == 2 || r.art != SvgPosten::ZAHL)
                return meldung(ip.protokoll, "src/osra", 7118, " svg_kreis arg fehler\n");
            c[2] = r.zahl;
            n = 3;
            return 0;
        };
        if (zahlen_sammeln(ip, liste, art, c, n, mitte_und_radius) != 0) return 1;
    } else {
        Var* v = vektorvariable(ip, rarg, 7137, " svg_kreis operand fehler\n");
        if (!v) return 1;
        // The variable must hold exactly three elements: x, y and r.
        if (v->fvector()->size() != 3)
            return meldung(ip.protokoll, "src/osra", 7133, " svg_kreis fehler\n");
        for (int i = 0; i < 3; ++i) c[i] = (*v->fvector())[static_cast<size_t>(i)];
        n = 3;
    }
    std::string* d = svg_zeichenziel(ip, 7098, "svg_kreis");
    if (!d) return 1;
    const SvgKoord k(ip);
    *d += "<circle cx='";
    svg_zahl(*d, k.x(c[0]));
    *d += "' cy='";
    svg_zahl(*d, k.y(c[1]));
    *d += "' r='";
    // The radius is a length, scaled without the origin shift.
    svg_zahl(*d, k.laenge(c[2]));
    strich_und_fuellung(*d, k, stil);
    ergebnis_null(result);
    return 0;
}

// svg_bogen -> "svg_bogen" "(" mitte ["," start ["," ende]] {"," option} ")"
int32_t svg_bogen(Lauf& ip, Term*, Term* rarg, Term* result) {
    TermListe* l = svg_liste(rarg);
    // Any operand that is no list is refused with its kind in the message.
    if (!l) {
        *ip.protokoll << "src/osra" << 7158 << " " << rarg->term_typ << " svg_bogen arg fehler\n";
        return 1;
    }
    SvgStil stil(ip);
    SvgListe liste(ip, l, O_SD | O_SF, stil);
    double x = 0, y = 0, r = 0;
    SvgPosten p, q;
    // The centre and radius come first and are read raw, as three numbers, a vector of three, or a
    // vector of two and a number. Options are recognised only after them.
    int32_t st = liste.roh(p);
    if (st == 1) return 1;
    if (st == 0 && p.art == SvgPosten::ZAHL) {
        x = p.zahl;
        for (double* ziel : {&y, &r}) {
            int32_t s2 = liste.roh(q);
            if (s2 == 1) return 1;
            if (s2 == 2) return meldung(ip.protokoll, "src/osra", 7174, " svg_bogen arg fehler\n");
            if (q.art != SvgPosten::ZAHL)
                return meldung(ip.protokoll, "src/osra", 7177, " svg_bogen arg fehler\n");
            *ziel = q.zahl;
        }
    } else if (st == 0 && p.art == SvgPosten::VEKTOR && p.groesse() == 3) {
        x = p.element(0);
        y = p.element(1);
        r = p.element(2);
    } else if (st == 0 && p.art == SvgPosten::VEKTOR && p.groesse() == 2) {
        x = p.element(0);
        y = p.element(1);
        int32_t s2 = liste.roh(q);
        if (s2 == 1) return 1;
        if (s2 == 2 || q.art != SvgPosten::ZAHL)
            return meldung(ip.protokoll, "src/osra", 7186, " svg_bogen arg fehler\n");
        r = q.zahl;
    } else {
        return meldung(ip.protokoll, "src/osra", 7191, " svg_bogen fehler\n");
    }
    // The angles default to 0 and pi, a half circle over the centre. Up to two numbers are taken,
    // none is required, and a vector counts as a wrong item.
    double winkel[2] = {0.0, SVG_PI};
    int n = 0;
    static constexpr SvgZahlen art{
        2, 0, 0, {7198, " svg_bogen arg fehler\n"}, {7204, " svg_bogen arg fehler\n"}, {}};
    if (zahlen_sammeln(ip, liste, art, winkel, n) != 0) return 1;
    // A negative angle is raised by one turn only: -pi/2 becomes 3pi/2.
    for (double& w : winkel)
        if (w < 0) w += 2 * SVG_PI;
    const double start = winkel[0], ende = winkel[1];
    // The arc runs counter-clockwise from start to end. Start 3pi/2 and end pi/2 give pi/2 - 3pi/2
    // + 2pi = pi. The large-arc flag is set only above pi, so the default half circle uses the
    // small flag.
    const double bogen = ende >= start ? ende - start : ende - start + 2 * SVG_PI;
    std::string* d = svg_zeichenziel(ip, 7155, "svg_bogen");
    if (!d) return 1;
    const SvgKoord k(ip);
    // Both end points are computed on the circle with the same transform as SvgKoord, with the
    // sine subtracted for SVG's downward y.
    svg_bogen_pfad(
        *d, k, k.pixel * (((k.rechts + x) + std::cos(start) * r) * k.einheit),
        k.pixel * ((((k.hoehe - k.hoch) - y) - std::sin(start) * r) * k.einheit), k.laenge(r),
        bogen > SVG_PI, k.pixel * (((k.rechts + x) + std::cos(ende) * r) * k.einheit),
        k.pixel * ((((k.hoehe - k.hoch) - y) - std::sin(ende) * r) * k.einheit), stil.sd, stil.sf);
    ergebnis_null(result);
    return 0;
}

// svg_kurve -> "svg_kurve" "(" fx "," fy "," start "," ende {"," option} ")"
int32_t svg_kurve(Lauf& ip, Term*, Term* rarg, Term* result) {
    TermListe* l = svg_liste(rarg);
    // From 4 to 8 items: two functions, start and end, and up to four options (zoom, zp, sd, sf).
    if (!l || l->size() < 4 || l->size() > 8)
        return meldung(ip.protokoll, "src/osra", 7244, " svg_kurve arg fehler\n");
    SvgStil stil(ip);
    SvgListe liste(ip, l, O_ZOOM | O_SD | O_SF, stil);
    int64_t f[2] = {0, 0};
    SvgPosten p;
    // The first two items are read raw and must be function values; izahl identifies the function
    // for the call nodes below.
    for (int i = 0; i < 2; ++i) {
        if (liste.roh(p) != 0) return 1;
        if (p.wert.term_typ != FUNKTION)
            return meldung(ip.protokoll, "src/osra", i == 0 ? 7248 : 7249, " Kurve fehler\n");
        f[i] = p.wert.izahl;
    }
    double bereich[2] = {0, 0};
    int n = 0;
    // Exactly two numbers, start and end; vectors are refused.
    static constexpr SvgZahlen art{2,
                                   2,
                                   0,
                                   {7255, " svg_kurve arg_anz fehler\n"},
                                   {7263, " svg_kurve arg fehler\n"},
                                   {7266, " svg_kurve arg fehler ", "\n"}};
    if (zahlen_sammeln(ip, liste, art, bereich, n) != 0) return 1;
    // A curve of more points than a picture can show would only exhaust
    // the memory.
    if (stil.zp > MAX_ZWISCHENPUNKTE)
        return meldung(ip.protokoll, "src/osra", 7267, " svg_kurve zu viele Zwischenpunkte\n");

    // One call node per function, its argument replaced for every point.
    Term aufruf_knoten[2];
    // Each node calls its function with a one-element argument list holding a float. The list is
    // shared by the node and lives until the word returns; each point only overwrites that float.
    for (int i = 0; i < 2; ++i) {
        aufruf_knoten[i].term_typ = AUFRUF;
        aufruf_knoten[i].izahl = f[i];
        auto args = std::make_shared<TermListe>(1);
        (*args)[0].term_typ = FZAHL;
        aufruf_knoten[i].obj = args;
    }
    // Taken before any function runs, so a function that changes the coordinate variables does not
    // move this curve.
    const SvgKoord k(ip);
    // The points are gathered apart: a function that draws or closes the
    // document must not land inside this element.
    std::string punkte;
    Term fw;
    // Only integer and float results are taken. zoom scales the function values in user units
    // before the usual origin shift, EINHEIT and PIXEL.
    auto punkt = [&](double t) -> int32_t {
        double v[2];
        for (int i = 0; i < 2; ++i) {
            (*aufruf_knoten[i].termlist())[0].fzahl = t;
            if (ip.wert(&aufruf_knoten[i], &fw) != 0) return 1;
            if (fw.term_typ != IZAHL && fw.term_typ != FZAHL)
                return meldung(ip.protokoll, "src/osra", 7268,
                               " svg_kurve Funktionswert keine Zahl\n");
            ip.zu_fzahl(fw);
            v[i] = fw.fzahl;
        }
        svg_zahl(punkte, k.pixel * ((k.rechts + v[0] * stil.zoom) * k.einheit));
        punkte += ',';
        svg_zahl(punkte, k.pixel * (((k.hoehe - k.hoch) - v[1] * stil.zoom) * k.einheit));
        punkte += ' ';
        return 0;
    };
    // zp + 1 steps follow the start point. With the range 0 to 10 and zp 4, dt = 2 and the points
    // lie at t = 0, 2, 4, 6, 8, 10. A negative zp leaves only the start point.
    const double dt = (bereich[1] - bereich[0]) / (1.0 + stil.zp);
    double t = bereich[0];
    if (punkt(t) != 0) return 1;
    for (uint64_t z = 0; static_cast<double>(z) <= stil.zp; ++z) {
        t += dt;
        if (punkt(t) != 0) return 1;
    }
    // Fetched only after every function call returned.
    std::string* d = svg_zeichenziel(ip, 7237, "svg_kurve");
    if (!d) return 1;
    *d += "<polyline fill='none";
    svg_strich(*d, k, stil.sd, stil.sf);
    *d += "' points='";
    *d += punkte;
    *d += "'/>\n";
    ergebnis_null(result);
    return 0;
}

// svg_fieber -> "svg_fieber" fvector_var | "(" fvector {"," option} ")"
int32_t svg_fieber(Lauf& ip, Term*, Term* rarg, Term* result) {
    SvgStil stil(ip);
    // Held by the value, so an option's evaluation cannot free the vector.
    Term werte;
    if (TermListe* l = svg_liste(rarg)) {
        SvgListe liste(ip, l, O_SD | O_SF | O_DEHNEN, stil);
        SvgPosten p;
        // The first item must be a vector; it may have any length.
        int32_t st = liste.roh(p);
        if (st == 1) return 1;
        if (st == 2 || p.art != SvgPosten::VEKTOR)
            return meldung(ip.protokoll, "src/osra", 7325, " fieber fehler\n");
        werte = p.wert;
        // Every further item is an option; the first other one is refused.
        st = liste.weiter(p);
        if (st == 1) return 1;
        // weiter has already applied every option, so a 0 here means an item that is no option.
        if (st == 0) return meldung(ip.protokoll, "src/osra", 7335, " svg_fieber arg fehler\n");
    } else {
        // In this form the values are the variable's own vector object, held by werte.
        Var* v = vektorvariable(ip, rarg, 7308, " svg_fieber arg fehler\n");
        if (!v) return 1;
        werte.term_typ = FVECTOR;
        werte.obj = v->obj;
    }
    std::string* d = svg_zeichenziel(ip, 7307, "svg_fieber");
    if (!d) return 1;
    const SvgKoord k(ip);
    *d += "<polyline fill='none";
    svg_strich(*d, k, stil.sd, stil.sf);
    *d += "' points='";
    // Starts one step before offset_x, so the first value lands at offset_x. With offset 0,
    // stretch 1 and values (5, 7, 6), the points are (0, 5), (1, 7), (2, 6).
    double x = stil.offset_x - stil.dehnen_x;
    for (double v : *werte.fvector()) {
        x += stil.dehnen_x;
        svg_zahl(*d, k.x(x));
        *d += ',';
        svg_zahl(*d, k.y(v * stil.dehnen_y + stil.offset_y));
        *d += ' ';
    }
    *d += "'/>\n";
    ergebnis_null(result);
    return 0;
}

// svg_text -> "svg_text" "(" (x "," y | fvector) "," text ["," stil] ")"
int32_t svg_text(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    TermListe* l = svg_liste(rarg);
    // Checked here because this word's table row carries no operand check; at least a position and
    // a text are needed.
    if (larg || !l || l->size() < 2)
        return meldung(ip.protokoll, "src/osra", 7361, " operanden fehler bei svg_text \n");
    SvgStil stil(ip);
    // No options are enabled; every item is read raw and matched by the loop below.
    SvgListe liste(ip, l, 0, stil);
    double x = 0, y = 0;
    std::string text, stil_text;
    SvgPosten p, q;
    // Items may come in any order, and a later position or text replaces an earlier one. An item
    // that is never given leaves its default: position 0, 0 and an empty text and style.
    for (int32_t st; (st = liste.roh(p)) != 2;) {
        if (st != 0) return 1;
        if (p.art == SvgPosten::VEKTOR && p.groesse() >= 2) {
            x = p.element(0);
            y = p.element(1);
        } else if (p.art == SvgPosten::ZAHL) {
            int32_t s2 = liste.roh(q);
            if (s2 == 1) return 1;
            if (s2 == 2 || q.art != SvgPosten::ZAHL)
                return meldung(ip.protokoll, "src/osra", 7382, " svg_text arg fehler\n");
            x = p.zahl;
            y = q.zahl;
        } else if (p.art == SvgPosten::TEXT) {
            text = p.wert.text;
            // The style is optional: only an item that follows the text is taken as the style, and
            // it must be a text.
            if (!liste.am_ende()) {
                int32_t s2 = liste.roh(q);
                if (s2 == 1) return 1;
                if (q.art != SvgPosten::TEXT)
                    return meldung(ip.protokoll, "src/osra", 7392, " svg_text arg fehler\n");
                stil_text = q.wert.text;
            }
        } else {
            return meldung(ip.protokoll, "src/osra", 7395, " svg_text arg fehler\n");
        }
    }
    std::string* d = svg_zeichenziel(ip, 7362, "svg_text");
    if (!d) return 1;
    const SvgKoord k(ip);
    *d += "<text x='";
    svg_zahl(*d, k.x(x));
    *d += "' y='";
    svg_zahl(*d, k.y(y));
    *d += "' style='";
    *d += stil_text;
    *d += "'>";
    *d += text;
    *d += "</text>\n";
    ergebnis_null(result);
    return 0;
}

} // namespace

// svg_strecke, svg_rechteck, svg_polygon and svg_text have no check entry in this table; each
// checks its operands in its own code.
WortGruppe woerter_svg_zeichnen() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- SVG drawing
        {"svg_kreuz", &svg_kreuz, 0, 9, ohne_links(6686, " svg_kreuz fehler: linkes Argument?\n")},
        {"svg_punkt", &svg_punkt, 0, 9, nur_rechts(6738, " svg_punkt fehler: linkes Argument?\n")},
        {"svg_strecke", &svg_strecke, 0, 9},
        {"svg_gerade", &svg_gerade, 0, 9, nur_rechts(6833, " operanden fehler bei svg_gerade \n")},
        {"svg_rechteck", &svg_rechteck, 0, 9},
        {"svg_polygon", &svg_polygon, 0, 9},
        {"svg_winkel", &svg_winkel, 0, 9, ohne_links(7060, " operanden fehler bei svg_winkel \n")},
        {"svg_bogen", &svg_bogen, 0, 9, dann(ohne_links(7154, " svg_bogen larg fehler \n"),
                                             mit_rechts(7156, " svg_bogen rarg fehler\n"))},
        {"svg_kreis", &svg_kreis, 0, 9, nur_rechts(7097, " svg_kreis larg fehler \n")},
        {"svg_kurve", &svg_kurve, 0, 9, ohne_links(7236, " operanden fehler bei svg_kurve \n")},
        {"svg_fieber", &svg_fieber, 0, 9, ohne_links(7306, " operanden fehler bei svg_fieber \n")},
        {"svg_text", &svg_text, 0, 9},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
