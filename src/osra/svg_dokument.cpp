// SVG documents ("src/osra"): svg_open starts a document in memory and fixes
// the picture and its coordinate system, svg_close ends it and writes it to a
// named file or to the program's output. Also the pieces every drawing and
// turtle word uses: number format, transform and the item parser.
#include "osra/kern.h"
#include "osra/svg.h"
#include "osra/wortliste.h"
#include "platform/dateisystem.h"

#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <locale.h>
#include <ostream>

namespace {

// The C locale once, for reading numbers the same way under any locale.
locale_t c_locale() {
    // Built on the first call and then shared by every later call, so all option values are read
    // under the one C locale object whatever locale the process switches to.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// True when t starts with exactly the characters of kopf; rest is then set to kopf's length, the
// place where the value begins. For example, t "sd=2.5" with kopf "sd=" gives rest 3 and the value
// text "2.5". A t shorter than kopf compares unequal, and on false rest is left as it was.
bool beginnt(const std::string& t, const char* kopf, size_t& rest) {
    size_t n = std::strlen(kopf);
    if (t.compare(0, n, kopf) != 0) return false;
    rest = n;
    return true;
}

} // namespace

// to_chars writes fixed point with one decimal and never uses the locale, so 12.34 becomes "12.3"
// with a dot. The 400 bytes hold even the largest finite double written out in fixed form. If
// to_chars still fails, nothing is appended and the attribute stays empty.
void svg_zahl(std::string& out, double v) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    if (r.ec != std::errc()) return;
    out.append(buf, r.ptr);
}

double svg_zahl_lesen(const std::string& text, size_t ab) {
    return strtod_l(text.c_str() + ab, nullptr, c_locale());
}

// Takes the six variables once, at construction; an element built with this object keeps these
// values even if something evaluated later changes the variables.
SvgKoord::SvgKoord(Lauf& ip)
    : breite(svg_var_lesen(ip, VD_BREITE)), hoehe(svg_var_lesen(ip, VD_HOEHE)),
      rechts(svg_var_lesen(ip, VD_RECHTS)), hoch(svg_var_lesen(ip, VD_HOCH)),
      einheit(svg_var_lesen(ip, VD_EINHEIT)), pixel(svg_var_lesen(ip, VD_PIXEL)) {}

// Begins with the quote that closes the caller's previous attribute and leaves the stroke colour's
// quote open. The width is scaled by PIXEL alone, not by EINHEIT: width 1 with pixel 3.71 gives
// "3.7".
void svg_strich(std::string& d, const SvgKoord& k, double breite, const std::string& farbe) {
    d += "' stroke-width='";
    svg_zahl(d, k.strich(breite));
    d += "' stroke='";
    d += farbe;
}

// The four points are already in SVG units; only the stroke width goes through the transform,
// inside svg_strich.
void svg_linie(std::string& d, const SvgKoord& k, double x1, double y1, double x2, double y2,
               double breite, const std::string& farbe) {
    d += "<line x1='";
    svg_zahl(d, x1);
    d += "' y1='";
    svg_zahl(d, y1);
    d += "' x2='";
    svg_zahl(d, x2);
    d += "' y2='";
    svg_zahl(d, y2);
    svg_strich(d, k, breite, farbe);
    d += "' />\n";
}

void svg_bogen_pfad(std::string& d, const SvgKoord& k, double xs, double ys, double r, bool gross,
                    double xe, double ye, double breite, const std::string& farbe) {
    d += "<path d='M";
    svg_zahl(d, xs);
    d += ',';
    svg_zahl(d, ys);
    d += " A";
    svg_zahl(d, r);
    d += ',';
    svg_zahl(d, r);
    // Rotation 0, the large-arc flag from gross, and sweep flag 0, which in SVG's downward y runs
    // counter-clockwise on screen, the direction of rising angles in user coordinates.
    d += gross ? " 0,1,0 " : " 0,0,0 ";
    svg_zahl(d, xe);
    d += ' ';
    svg_zahl(d, ye);
    // The quote after "none" is left open here because svg_strich supplies it.
    d += "' fill='none";
    svg_strich(d, k, breite, farbe);
    d += "' />\n";
}

// Only the option kinds enabled in optionen are recognised, tried in this order, and the first
// prefix that matches wins. Numeric values go through svg_zahl_lesen, so "sd=abc" sets 0. Colour
// values are copied verbatim after the "=". False means the text is an ordinary item.
bool SvgListe::option(const std::string& t) {
    size_t r = 0;
    if ((optionen & O_SD) && beginnt(t, "sd=", r)) {
        stil.sd = svg_zahl_lesen(t, r);
    } else if ((optionen & O_SF) && beginnt(t, "sf=", r)) {
        stil.sf.assign(t, r, std::string::npos);
    } else if ((optionen & O_FF) && beginnt(t, "ff=", r)) {
        stil.ff.assign(t, r, std::string::npos);
    } else if ((optionen & O_ZOOM) && beginnt(t, "zoom=", r)) {
        stil.zoom = svg_zahl_lesen(t, r);
    } else if ((optionen & O_ZOOM) && beginnt(t, "zp=", r)) {
        stil.zp = svg_zahl_lesen(t, r);
    } else if ((optionen & O_DEHNEN) && beginnt(t, "dehnen_x=", r)) {
        stil.dehnen_x = svg_zahl_lesen(t, r);
    } else if ((optionen & O_DEHNEN) && beginnt(t, "dehnen_y=", r)) {
        stil.dehnen_y = svg_zahl_lesen(t, r);
    } else if ((optionen & O_DEHNEN) && beginnt(t, "offset_x=", r)) {
        stil.offset_x = svg_zahl_lesen(t, r);
    } else if ((optionen & O_DEHNEN) && beginnt(t, "offset_y=", r)) {
        stil.offset_y = svg_zahl_lesen(t, r);
    } else {
        return false;
    }
    return true;
}

// With a null list anzahl() is 0, so am_ende() holds at once and the list is never touched. pos
// advances before evaluation, so after a failure the next call continues with the following item.
int32_t SvgListe::roh(SvgPosten& p) {
    if (am_ende()) return 2;
    Term* item = &(*liste)[pos++];
    // Cleared first so that nothing of the previous item survives in p when this one fails or is
    // of another kind.
    p.wert.leeren();
    if (ip.wert(item, &p.wert) != 0) return 1;
    // Integer, rational and float items all become floats here, so callers deal with ZAHL alone.
    // VEKTOR is set only when the vector object exists, which lets groesse() and element()
    // dereference it.
    if (svg_ist_zahl(p.wert)) {
        ip.zu_fzahl(p.wert);
        p.art = SvgPosten::ZAHL;
        p.zahl = p.wert.fzahl;
    } else if (p.wert.term_typ == FVECTOR && p.wert.obj) {
        p.art = SvgPosten::VEKTOR;
    } else if (p.wert.term_typ == TEXT) {
        p.art = SvgPosten::TEXT;
    } else {
        p.art = SvgPosten::ANDERS;
    }
    return 0;
}

// Option texts are consumed one after another; any other item, including a text that is no option,
// is handed to the caller. For example, with ("sd=2", 3) the first call applies sd=2 and returns
// 3.
int32_t SvgListe::weiter(SvgPosten& p) {
    for (;;) {
        int32_t st = roh(p);
        if (st != 0) return st;
        if (p.art != SvgPosten::TEXT || !option(p.wert.text)) return 0;
    }
}

namespace wort {

// The pointer stays valid only while ip.svg_stream owns this same string: svg_open replaces the
// string and svg_close takes it away.
std::string* svg_ziel(Lauf& ip, long nr, const char* wort) {
    if (ip.svg_stream) return ip.svg_stream.get();
    *ip.protokoll << "src/osra" << nr << " " << wort << " fehler: kein Dokument offen\n";
    return nullptr;
}

// Checks the predefined slots in enum order from VD_BREITE up to VD_STRICH, or up to VD_LOGO_W for
// a turtle word. The first slot that holds no number ends the check with message 6606. When no
// document is open, message nr comes first and no variable is checked.
std::string* svg_zeichenziel(Lauf& ip, long nr, const char* wort) {
    std::string* d = svg_ziel(ip, nr, wort);
    if (!d) return nullptr;
    const bool schildkroete = std::strncmp(wort, "logo_", 5) == 0;
    const int32_t bis = schildkroete ? VD_LOGO_W : VD_STRICH;
    for (int32_t s = VD_BREITE; s <= bis; ++s) {
        const Var& v = ip.var_vordefiniert(static_cast<Vordefiniert>(s));
        if (v.typ == V_IZAHL || v.typ == V_RZAHL || v.typ == V_FZAHL) continue;
        *ip.protokoll << "src/osra" << 6606 << " " << wort << " fehler: " << v.name
                      << " haelt keine Zahl, typ " << static_cast<uint32_t>(v.typ) << "\n";
        return nullptr;
    }
    return d;
}

namespace {

// svg_open -> "svg_open" ["(" item {"," item} ")"]
int32_t svg_open(Lauf& ip, Term*, Term* rarg, Term* result) {
    // Defaults: width 100, height 100, origin at 50, 50. Numbers fill these in order, so
    // svg_open(200, 100) changes only the size.
    double wert4[4] = {100.0, 100.0, 50.0, 50.0};
    int zahlen = 0;
    // Reset before the items are read, so einheit= and pixel= can override them and each document
    // starts from 1 and 3.71. These two stay set even when a later item fails.
    svg_var_setzen(ip, VD_EINHEIT, 1.0);
    svg_var_setzen(ip, VD_PIXEL, 3.71);
    std::string encoding;
    SvgStil stil(ip);
    // No option kinds are enabled, and roh is used, so every option text below is matched by this
    // loop itself.
    SvgListe liste(ip, svg_liste(rarg), 0, stil);
    SvgPosten p;
    for (int32_t st; (st = liste.roh(p)) != 2;) {
        if (st != 0) return 1;
        size_t r = 0;
        if (p.art == SvgPosten::ZAHL) {
            // A fifth number is refused with message 6625.
            if (zahlen == 4)
                return meldung(ip.protokoll, "src/osra", 6625, " svg_open zu viele arg\n");
            wert4[zahlen++] = p.zahl;
        } else if (p.art == SvgPosten::TEXT && beginnt(p.wert.text, "einheit=", r)) {
            svg_var_setzen(ip, VD_EINHEIT, svg_zahl_lesen(p.wert.text, r));
        } else if (p.art == SvgPosten::TEXT && beginnt(p.wert.text, "pixel=", r)) {
            svg_var_setzen(ip, VD_PIXEL, svg_zahl_lesen(p.wert.text, r));
        } else if (p.art == SvgPosten::TEXT && beginnt(p.wert.text, "encoding=", r)) {
            encoding.assign(p.wert.text, r, std::string::npos);
        } else {
            *ip.protokoll << "src/osra" << 6632 << " svg_open arg fehler '" << p.wert.term_typ
                          << "'\n";
            return 1;
        }
    }
    // The four geometry variables are set only after every item was accepted, so a refused call
    // leaves them as they were.
    svg_var_setzen(ip, VD_BREITE, wert4[0]);
    svg_var_setzen(ip, VD_HOEHE, wert4[1]);
    svg_var_setzen(ip, VD_RECHTS, wert4[2]);
    svg_var_setzen(ip, VD_HOCH, wert4[3]);

    // Any document still open is discarded here and replaced by an empty one.
    ip.svg_stream = std::make_unique<std::string>();
    std::string& d = *ip.svg_stream;
    // The XML declaration is written only when encoding= was given, with the text exactly as
    // given.
    if (!encoding.empty()) d += "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n";
    // Read only after the variables were set. With the defaults the width is 100 * 1 * 3.71 =
    // 371.0.
    const SvgKoord k(ip);
    d += "<svg width='";
    svg_zahl(d, (k.breite * k.einheit) * k.pixel);
    d += "' height='";
    svg_zahl(d, (k.hoehe * k.einheit) * k.pixel);
    d += "' xmlns='http://www.w3.org/2000/svg'>\n";
    ergebnis_null(result);
    return 0;
}

// svg_close -> "svg_close" [text literal]
int32_t svg_close(Lauf& ip, Term*, Term* rarg, Term* result) {
    // A file name costs interpreter steps, and they are checked before anything else. On refusal
    // the word ends with 1 and the document stays open.
    if (rarg && rarg->term_typ == TEXT && !ip.systemschritt_ok(Lauf::schritte_je_ersatz)) return 1;
    if (!svg_ziel(ip, 6656, "svg_close")) return 1;
    // The document leaves the interpreter whatever happens to its bytes.
    std::unique_ptr<std::string> dok = std::move(ip.svg_stream);
    *dok += "</svg>\n";
    // Only the bytes before the first NUL byte are written, whether to the file or to the output.
    size_t n = dok->size();
    if (const void* nul = std::memchr(dok->data(), 0, n))
        n = static_cast<size_t>(static_cast<const char*>(nul) - dok->data());
    if (rarg && rarg->term_typ == TEXT) {
        if (!ip.schreiben_erlaubt(rarg->text, " svg_close", 6665)) return 1;
        // The callback reports success only when all n bytes were written. Status 1 writes message
        // 6662 and the word still ends with 0; status 2 writes message 6664 and ends it with 1.
        const int st = inhalt_schreiben(
            rarg->text, [&](FILE* f) { return std::fwrite(dok->data(), 1, n, f) == n; },
            &ip.gelesen, &ip.geschrieben);
        if (st == 1)
            *ip.protokoll << "src/osra" << 6662 << " svg_close ausgabedate fehler: " << rarg->text
                          << "\n";
        if (st == 2) {
            *ip.protokoll << "src/osra" << 6664 << " svg_close schreibfehler: " << rarg->text
                          << "\n";
            return 1;
        }
    } else {
        // Without a file name the document goes to the program's output.
        ip.schreibe_ausgabe(dok->data(), n);
    }
    ergebnis_null(result);
    return 0;
}

} // namespace

// The table is static, so the rows handed out in the group last for the whole process.
WortGruppe woerter_svg_dokument() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- SVG documents
        {"svg_open", &svg_open, 0, 9, ohne_links(6609, " svg_open fehler: linkes Argument?\n")},
        {"svg_close", &svg_close, 0, 9, ohne_links(6655, " operanden fehler bei svg_close \n")},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
