// What the SVG words, the turtle and the document share ("src/osra"): the
// coordinate variables, the one number format of the document, the
// coordinate transform and the one item parser of the drawing words.
#pragma once

#include "osra/wort.h"

#include <string>

constexpr double SVG_PI = 3.141592653589793;

namespace wort {
// The open document to append to, null after message nr when none is open.
std::string* svg_ziel(Lauf& ip, long nr, const char* wort);
// The same for a word that draws: it reads BREITE to STRICH, a turtle word
// ("logo_...") also LOGO_X to LOGO_W, and each must hold a number; else
// null after message 6606, the variable left as the program set it.
std::string* svg_zeichenziel(Lauf& ip, long nr, const char* wort);
} // namespace wort

// A number into the document: fixed point, one decimal, whatever locale the
// process runs under (a comma would break every attribute).
void svg_zahl(std::string& out, double v);

// A numeric option value, read as atof reads it but always in the C locale.
double svg_zahl_lesen(const std::string& text, size_t ab);

// A coordinate or turtle variable (BREITE to LOGO_W) as the number it holds:
// a program writes "EINHEIT = 2" as readily as "EINHEIT = 2.0", and an
// integer division gives "EINHEIT = 1 / 2" a fraction. A word that reads
// one has checked its kind (svg_zeichenziel).
inline double svg_var_lesen(Lauf& ip, Vordefiniert slot) {
    const Var& v = ip.var_vordefiniert(slot);
    if (v.typ == V_IZAHL) return static_cast<double>(v.izahl);
    if (v.typ == V_RZAHL)
        return static_cast<double>(v.rzahl.zaehler) / static_cast<double>(v.rzahl.nenner);
    return v.fzahl;
}
// Such a variable made a float, so that reading it back gives what the next
// element uses, whatever kind it held before.
inline void svg_var_setzen(Lauf& ip, Vordefiniert slot, double f) {
    ip.var_vordefiniert(slot).als_gleit(f);
}

// The transform from user units (y up, origin at RECHTS/HOCH) to SVG units,
// read from the variables at the moment an element is written.
struct SvgKoord {
    double breite, hoehe, rechts, hoch, einheit, pixel;
    explicit SvgKoord(Lauf& ip);
    double x(double ux) const { return pixel * ((rechts + ux) * einheit); }
    double y(double uy) const { return pixel * (((hoehe - hoch) - uy) * einheit); }
    double laenge(double l) const { return pixel * (l * einheit); }
    double strich(double w) const { return pixel * w; }
};

// Pieces of the elements, points in SVG units, stroke widths in user units:
// the stroke attributes (left open for the element's tail), a whole line, and
// an arc path from S to E of radius r (SVG units).
void svg_strich(std::string& d, const SvgKoord& k, double breite, const std::string& farbe);
void svg_linie(std::string& d, const SvgKoord& k, double x1, double y1, double x2, double y2,
               double breite, const std::string& farbe);
void svg_bogen_pfad(std::string& d, const SvgKoord& k, double xs, double ys, double r, bool gross,
                    double xe, double ye, double breite, const std::string& farbe);

// The options a drawing word takes, as bits; each option text is recognised
// by its exact leading characters and its value is the rest of the text.
enum SvgOption : unsigned {
    O_SD = 1,      // "sd=": stroke width (svg_punkt: radius)
    O_SF = 2,      // "sf=": stroke colour (svg_punkt: fill)
    O_FF = 4,      // "ff=": fill colour
    O_ZOOM = 8,    // "zoom=", "zp="
    O_DEHNEN = 16, // "dehnen_x=", "dehnen_y=", "offset_x=", "offset_y="
};

struct SvgStil {
    explicit SvgStil(Lauf& ip) : sd(svg_var_lesen(ip, VD_STRICH)) {}
    double sd;
    std::string sf = "black";
    std::string ff = "none";
    double zoom = 1.0, zp = 100.0;
    double dehnen_x = 1.0, dehnen_y = 1.0, offset_x = 0.0, offset_y = 0.0;
};

// One evaluated item of a drawing word's list.
struct SvgPosten {
    enum Art { ZAHL, VEKTOR, TEXT, ANDERS } art = ANDERS;
    double zahl = 0.0; // ZAHL: the number as a float
    Term wert;         // the value: text, float vector, kind of the rest
    size_t groesse() const { return art == VEKTOR ? wert.fvector()->size() : 0; }
    double element(size_t i) const { return (*wert.fvector())[i]; }
};

// Walks the items of a list in order, evaluating each; the option texts that
// the word takes are applied to the style on the way and skipped.
class SvgListe {
public:
    SvgListe(Lauf& ip, TermListe* liste, unsigned optionen, SvgStil& stil)
        : ip(ip), liste(liste), optionen(optionen), stil(stil) {}
    // 0: p holds the next item; 1: it failed to evaluate (messages written);
    // 2: no items left.
    int32_t weiter(SvgPosten& p);
    // The next item as it stands, an option text included.
    int32_t roh(SvgPosten& p);
    size_t anzahl() const { return liste ? liste->size() : 0; }
    bool am_ende() const { return pos >= anzahl(); }

private:
    bool option(const std::string& t);
    Lauf& ip;
    TermListe* liste;
    unsigned optionen;
    SvgStil& stil;
    size_t pos = 0;
};

// The list a word was given in parentheses, null when its operand is none.
inline TermListe* svg_liste(Term* rarg) {
    return rarg && rarg->term_typ == TERMLIST && rarg->obj ? rarg->termlist() : nullptr;
}

// Item kinds taken as numbers.
inline bool svg_ist_zahl(const Term& t) {
    return t.term_typ == IZAHL || t.term_typ == RZAHL || t.term_typ == FZAHL;
}
