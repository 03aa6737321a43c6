// File and record words ("src/osra"): next and titel step through the run's
// own input (file or typed text) like the main loop does; putfile, getfile,
// getta and agetfile write and read the files a program names.
#include "eigene_datei.h"
#include "meldung.h"
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/wortliste.h"
#include "platform/dateisystem.h"
#include "speicherwache.h"
#include "up.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>
#include <utility>

namespace wort {

namespace {
int32_t datei_holen(Lauf& ip, Term* larg, Term* rarg, Term* result, int wort);
} // namespace

} // namespace wort

namespace {

void leere_zeile(Var& z) {
    z.als_text().clear();
}

// Opens exactly the file named, through the run's opener, which refuses an
// output of the run (1). A FIFO without a writer reads as ended instead of
// holding the run; a directory, which opens but cannot be read, counts as
// not opened.
int32_t zum_lesen(Lauf& ip, const std::string& name, const char* wort, long nr, EigeneDatei& f) {
    f.reset();
    if (ist_verzeichnis(name)) return 0;
    return ip.lesen_oeffnen(name, false, wort, nr, f);
}

// The whole file f (null: it did not open, and reads as empty), CR LF
// turned into LF. ZU_GROSS, and empty, when the file holds more than the
// machine's memory; LESEFEHLER, and empty, when a read failed.
enum Gelesen { GANZ, ZU_GROSS, LESEFEHLER };
Gelesen datei_lesen(EigeneDatei f, std::string& out) {
    out.clear();
    if (!f) return GANZ;
    // The size a regular file states decides at once what reading it all
    // would decide at its end.
    if (zu_gross(static_cast<uint64_t>(std::max<int64_t>(dateigroesse(f.get()), 0)), 1))
        return ZU_GROSS;
    Quelle q(f.get(), size_t(1) << 16);
    while (q.mehr()) {
        const size_t n = static_cast<size_t>(q.datenende() - q.daten());
        if (zu_gross(out.size() + n, 1)) {
            std::string().swap(out);
            return ZU_GROSS;
        }
        out.append(q.daten(), n);
    }
    if (q.fehler()) {
        std::string().swap(out);
        return LESEFEHLER;
    }
    f.reset();
    size_t z = 0;
    const size_t len = out.size();
    for (size_t i = 0; i < len; ++i) {
        if (out[i] == '\r' && i + 1 < len && out[i + 1] == '\n') continue;
        out[z++] = out[i];
    }
    out.resize(z);
    return GANZ;
}

} // namespace

namespace wort {

namespace {

int32_t next(Lauf& ip, Term*, Term* rarg, Term* result) {
    result->leeren();
    ergebnis_an_ort(result, BOOL);
    Var& zeile = ip.var_vordefiniert(VD_ZEILE);
    if (ip.eingabe.am_ende()) {
        leere_zeile(zeile);
        return 0;
    }
    int32_t n = 1;
    if (rarg) {
        Term w;
        if (ip.wert(rarg, &w) != 0) return meldung(ip.protokoll, "src/osra", 5294, " fehler\n");
        if (w.term_typ != IZAHL) return meldung(ip.protokoll, "src/osra", 5295, " fehler\n");
        n = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(w.izahl)));
    }
    zeile.als_text().clear();
    for (int32_t k = 0; n < 0 || k < n; ++k) {
        ip.var_vordefiniert(VD_POS).als_zahl(ip.eingabe.position());
        Quelle::Status st = ip.eingabe.zeile(zeile.text);
        if (st == Quelle::FEHLER) {
            leere_zeile(zeile);
            return meldung(ip.protokoll, "src/osra", 5297, " Lesefehler bei next\n");
        }
        if (st != Quelle::GELESEN) {
            leere_zeile(zeile);
            return 0;
        }
    }
    Var& znr = ip.var_vordefiniert(VD_ZNR);
    znr.izahl = umlauf_plus(znr.izahl, n);
    result->izahl = 1;
    return 0;
}

int32_t titel(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Var* v = nullptr;
    if (!larg && rarg && rarg->term_typ == VARIABLE) {
        v = ip.var_von(rarg->lokal, rarg->izahl);
        if (!v) return 1;
    }
    if (!v || !v->gehaltener_svektor())
        return meldung(ip.protokoll, "src/osra", 5628, " operanden fehlen bei titel \n");
    SVektor& sv = *v->gehaltener_svektor();
    Var& zeile = ip.var_vordefiniert(VD_ZEILE);
    size_t k = 0;
    auto platz = [&]() -> std::string& {
        if (k == sv.size()) sv.emplace_back();
        return sv[k];
    };
    platz() = zeile.text;
    ++k;
    Quelle::Status st;
    while ((st = ip.eingabe.zeile(platz())) == Quelle::GELESEN) {
        if (sv[k] == "\n") break;
        ++k;
    }
    sv.resize(k);
    if (st == Quelle::FEHLER) {
        leere_zeile(zeile);
        return meldung(ip.protokoll, "src/osra", 5629, " Lesefehler bei titel\n");
    }
    ip.var_vordefiniert(VD_POS).als_zahl(ip.eingabe.position());
    leere_zeile(zeile);
    v->izahl = static_cast<int64_t>(k);
    result->leeren();
    ergebnis_izahl(result, static_cast<int64_t>(k));
    return 0;
}

int32_t putfile(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    if (!ip.systemschritt_ok(Lauf::schritte_je_ersatz)) return 1;
    Term name;
    if (ip.wert(rarg, &name) != 0) return meldung(ip.protokoll, "src/osra", 5324, "\n");
    if (name.term_typ != TEXT)
        return meldung(ip.protokoll, "src/osra", 5326, " operanden fehlen bei putfile1 \n");
    // The content is checked before the file is opened, so a refused content
    // leaves an existing file as it was.
    Term inhalt;
    const SVektor* teile = nullptr;
    bool auswerten = larg->term_typ == TEXT || larg->term_typ == OPERATION;
    if (larg->term_typ == VARIABLE) {
        Var* v = ip.var_von(larg->lokal, larg->izahl);
        if (!v) return 1;
        if (v->typ == V_TEXT)
            auswerten = true;
        else
            teile = v->gehaltener_svektor();
    }
    if (auswerten) {
        if (ip.wert(larg, &inhalt) != 0) return meldung(ip.protokoll, "src/osra", 5333, "\n");
        if (inhalt.term_typ != TEXT)
            return meldung(ip.protokoll, "src/osra", 5335, " operanden fehlen bei putfile1 \n");
    } else if (!teile) {
        return meldung(ip.protokoll, "src/osra", 5347, " operanden fehlen bei putfile \n");
    }
    if (!ip.schreiben_erlaubt(name.text, " putfile", 5332)) return 1;
    const int st = inhalt_schreiben(
        name.text,
        [&](FILE* f) {
            if (!teile)
                return std::fwrite(inhalt.text.data(), 1, inhalt.text.size(), f) ==
                       inhalt.text.size();
            for (const std::string& s : *teile)
                if (std::fwrite(s.data(), 1, s.size(), f) != s.size()) return false;
            return true;
        },
        &ip.gelesen, &ip.geschrieben);
    if (st == 1) return meldung(ip.protokoll, "src/osra", 5330, " openfehler bei putfile \n");
    if (st == 2) return meldung(ip.protokoll, "src/osra", 5331, " schreibfehler bei putfile \n");
    ergebnis_null(result);
    return 0;
}

int32_t getfile(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    return datei_holen(ip, larg, rarg, result, 0);
}

int32_t getta(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    return datei_holen(ip, larg, rarg, result, 1);
}

// getfile and getta: one operation under two words with their own numbers.
int32_t datei_holen(Lauf& ip, Term* larg, Term* rarg, Term* result, int wort) {
    static const long nr[2][6] = {{5356, 5357, 5363, 5358, 5359, 5364},
                                  {5607, 5608, 5614, 5609, 5610, 5615}};
    static const char* const name_des_worts[2] = {" getfile", " getta"};
    const long* m = nr[wort];
    if (!ip.systemschritt_ok()) return 1;
    Term name;
    if (ip.wert(rarg, &name) != 0) return meldung(ip.protokoll, "src/osra", m[0], "\n");
    if (name.term_typ != TEXT)
        return meldung(ip.protokoll, "src/osra", m[1], " operanden fehlen bei getfile1 \n");
    if (larg && larg->term_typ != VARIABLE)
        return meldung(ip.protokoll, "src/osra", m[2], " operanden fehlen bei getfile2 \n");
    EigeneDatei f;
    if (zum_lesen(ip, name.text, name_des_worts[wort], m[5], f) != 0) return 1;
    const auto gelesen = [&](std::string& ziel) {
        switch (datei_lesen(std::move(f), ziel)) {
        case ZU_GROSS:
            return meldung(ip.protokoll, "src/osra", m[3],
                           " getfile: Datei zu gross fuer den Speicher\n");
        case LESEFEHLER:
            return meldung(ip.protokoll, "src/osra", m[4], " lesefehler bei getfile \n");
        default:
            return 0;
        }
    };
    result->leeren();
    if (!larg) {
        ergebnis_an_ort(result, TEXT);
        return gelesen(result->text);
    }
    Var* v = ip.var_von(larg->lokal, larg->izahl);
    if (!v) return 1;
    return gelesen(v->als_text());
}

int32_t agetfile(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    if (!ip.systemschritt_ok()) return 1;
    Term name;
    if (ip.wert(rarg, &name) != 0)
        return meldung(ip.protokoll, "src/osra", 5407, " operanden fehlen bei agetfile \n");
    if (name.term_typ != TEXT)
        return meldung(ip.protokoll, "src/osra", 5409, " operanden fehlen bei agetfile \n");
    EigeneDatei f;
    if (zum_lesen(ip, name.text, " agetfile", 5418, f) != 0) return 1;
    if (!f) return meldung(ip.protokoll, "src/osra", 5412, " openfehler bei agetfile \n");
    Var* v = larg->term_typ == VARIABLE ? ip.var_von(larg->lokal, larg->izahl) : nullptr;
    if (!v) {
        if (larg->term_typ == VARIABLE) return 1;
        return meldung(ip.protokoll, "src/osra", 5414, " operanden fehlen bei agetfile \n");
    }
    SVektor& sv = als_svektor(*v);
    // The lines hold at least the bytes of the file: a file that states
    // more than the memory is refused before it is read, one that does not
    // state its size once its lines have come to as much.
    const auto zu_viel = [&] {
        sv.clear();
        v->izahl = 0;
        return meldung(ip.protokoll, "src/osra", 5417,
                       " agetfile: Datei zu gross fuer den Speicher\n");
    };
    const int64_t groesse = dateigroesse(f.get());
    if (groesse > 0 && zu_gross(static_cast<uint64_t>(groesse), 1)) return zu_viel();
    size_t k = 0;
    uint64_t bytes = 0;
    Quelle datei(f.get());
    Quelle::Status st;
    for (;;) {
        if (k == sv.size()) sv.emplace_back();
        st = datei.zeile(sv[k]);
        if (st != Quelle::GELESEN) break;
        bytes += sv[k].size();
        ++k;
        if (zu_gross(bytes, 1)) return zu_viel();
    }
    sv.resize(k);
    f.reset();
    v->izahl = static_cast<int64_t>(k);
    if (st == Quelle::FEHLER)
        return meldung(ip.protokoll, "src/osra", 5416, " lesefehler bei agetfile \n");
    ergebnis_null(result);
    return 0;
}

} // namespace

WortGruppe woerter_dateiwoerter() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- files and records
        {"next", &next, 0, 9, ohne_links(5281, " operanden fehler bei next \n")},
        {"putfile", &putfile, 0, 9, beide(5323, " operanden fehlen bei iarray \n")},
        {"getfile", &getfile, 0, 9, mit_rechts(5355, " operanden fehlen bei iarray \n")},
        {"agetfile", &agetfile, 0, 9, beide(5404, " operanden fehlen bei agetfile \n")},
        {"titel", &titel, 0, 9},
        {"getta", &getta, 0, 9, mit_rechts(5606, " operanden fehlen bei iarray \n")},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
