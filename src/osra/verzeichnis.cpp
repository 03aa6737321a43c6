// Directory reading ("src/osra"): Rdir opens a listing behind a handle, read
// steps it into a text cell, delete ends a variable's use of what it holds.
#include "osra/dirreader.h"
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/wortliste.h"

#include <cstdio>
#include <iterator>
#include <ostream>

// The path is rebuilt from c_str(), so any text after a NUL byte is dropped.
DirReader::DirReader(const std::string& path) : pfad(path.c_str()) {
    // An empty path names no directory (with the separator it would be the
    // root).
    if (pfad.empty()) return;
    // Ensures a trailing separator, so "daten" becomes "daten/" and each entry's path is pfad
    // followed by the entry's name.
    if (pfad.back() != '/' && pfad.back() != '\\') pfad += '/';
    dir.oeffnen(pfad);
}

uint32_t DirReader::next() {
    std::string name;
    // At the end of the listing it returns 0, and eintrag and zeit keep their previous values.
    if (!dir.naechster(name)) {
        art = 0;
        return art;
    }
    eintrag = pfad;
    eintrag += name;
    DateiStatus s = status_lesen(eintrag, true);
    // An entry whose status cannot be read counts as ART_ANDERES, and its zeit stays empty.
    art = s.art == ART_UNLESBAR ? ART_ANDERES : s.art;
    zeit.clear();
    std::tm tm{};
    if (s.art != ART_UNLESBAR && ortszeit_von(s.erstellt, tm)) {
        char buf[96];
        // The month and the time fields are zero-padded, but the day of the month is not.
        std::snprintf(buf, sizeof buf, "%d-%02d-%d %02d:%02d:%02d", tm.tm_year + 1900,
                      tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        zeit = buf;
    }
    return art;
}

namespace wort {

namespace {

int32_t Rdir(Lauf& ip, Term*, Term* rarg, Term* result) {
    if (!ip.systemschritt_ok()) return 1;
    Term pfad;
    if (!rarg || ip.wert(rarg, &pfad) != 0 || pfad.term_typ != TEXT)
        return meldung(ip.protokoll, "src/osra", 6295, "Rdir init1 fehler\n");
    auto leser = std::make_shared<DirReader>(pfad.text);
    // If the directory did not open, no handle is produced and Rdir fails with message 6297.
    if (!leser->dir.offen()) return meldung(ip.protokoll, "src/osra", 6297, "Rdir init2 fehler\n");
    result->leeren();
    ergebnis_obj(result, RDIRHANDLE, std::move(leser));
    return 0;
}

int32_t eintrag_lesen(Lauf& ip, Term*, Term* rarg, Term* result) {
    // Expects a list of exactly two variables: first the one holding the Rdir handle, then a
    // text-pointer variable that receives the entry.
    if (rarg->term_typ != TERMLIST || !rarg->termlist())
        return meldung(ip.protokoll, "src/osra", 6305, " read fehler2 !!!\n");
    TermListe& liste = *rarg->termlist();
    if (liste.size() != 2) {
        *ip.protokoll << "src/osra" << 6307 << " read fehler3 !!!" << liste.size() << "\n";
        return 1;
    }
    if (liste[0].term_typ != VARIABLE || liste[1].term_typ != VARIABLE) {
        *ip.protokoll << "src/osra" << 6311 << " read fehler4 !!!" << liste[0].term_typ << "\n";
        return 1;
    }
    Var* h = ip.var_von(liste[0].lokal, liste[0].izahl);
    if (!h) return 1;
    Var* p = ip.var_von(liste[1].lokal, liste[1].izahl);
    if (!p) return 1;
    Handle* handle = h->gehaltener_handle(V_RDIR);
    if (!handle || p->typ != V_TEXTPTR || !p->obj) {
        *ip.protokoll << "src/osra" << 6315 << " read fehler4 !!!" << liste[0].term_typ << "\n";
        return 1;
    }
    DirReader& leser = *static_cast<DirReader*>(handle);
    uint32_t art = leser.next();
    *p->textptr() = leser.eintrag;
    result->leeren();
    ergebnis_izahl(result, art);
    return 0;
}

int32_t variable_loeschen(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    // Accepts only a right operand that is a variable; any left operand is refused.
    if (larg || !rarg || rarg->term_typ != VARIABLE)
        return meldung(ip.protokoll, "src/osra", 6363, " operanden fehlen bei delete \n");
    Var* v = ip.var_von(rarg->lokal, rarg->izahl);
    if (!v) return 1;
    v->loeschen();
    ergebnis_null(result);
    return 0;
}

} // namespace

WortGruppe woerter_verzeichnis() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- directories
        {"Rdir", &Rdir, 0, 9, ohne_links(6289, " operanden fehler bei rdir \n")},
        {"read", &eintrag_lesen, 0, 9, nur_rechts(6303, " read fehler1 !!!\n")},
        {"delete", &variable_loeschen, 0, 9},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
