// The kinship words ("src/osra"): Veko loads a pedigree file into a
// variable, veko gives the relationship coefficient of two persons named by
// number or name, vkname the name of a person by number. A pedigree variable
// may be a local; a copy of it shares the pedigree.
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/stammbaum.h"
#include "osra/wortliste.h"

#include <iterator>
#include <memory>
#include <new>
#include <ostream>
#include <utility>

namespace {

// The pedigree of the variable a node names, null (without a message) when
// the node is no variable or the variable holds no pedigree.
Stammbaum* stammbaum_des_knotens(Lauf& ip, Term* knoten, bool& fehler) {
    fehler = false;
    if (!knoten || knoten->term_typ != VARIABLE) return nullptr;
    Var* v = ip.var_von(knoten->lokal, knoten->izahl);
    if (!v) {
        fehler = true;
        return nullptr;
    }
    return stammbaum_von(*v);
}

// A person number from an item of veko: an integer as it is (one beyond the
// 32-bit range names nobody), a text by name; false for any other kind.
bool person_nummer(const Stammbaum& s, const Term& w, int64_t& nr) {
    if (w.term_typ == IZAHL) {
        nr = w.izahl >= INT32_MIN && w.izahl <= INT32_MAX ? w.izahl : -1;
        return true;
    }
    if (w.term_typ == TEXT) {
        nr = s.index_of(w.text);
        return true;
    }
    return false;
}

} // namespace

namespace wort {

namespace {

int32_t Veko(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    if (!ip.systemschritt_ok()) return 1;
    if (!larg || larg->term_typ != VARIABLE || !rarg)
        return meldung(ip.protokoll, "src/osra", 5868,
                       " Veko braucht links eine Variable und rechts einen Dateinamen\n");
    Term name;
    if (ip.wert(rarg, &name) != 0)
        return meldung(ip.protokoll, "src/osra", 5871, " Veko: Dateiname nicht auswertbar\n");
    if (name.term_typ != TEXT)
        return meldung(ip.protokoll, "src/osra", 5873, " Veko: Dateiname ist kein text\n");
    Var* v = ip.var_von(larg->lokal, larg->izahl);
    if (!v) return 1;
    EigeneDatei datei;
    if (ip.lesen_oeffnen(name.text, false, " Veko", 5878, datei) != 0) return 1;
    // A new pedigree each time: a copy of the variable keeps the old one.
    auto neu = std::make_shared<Stammbaum>();
    v->als_veko(neu);
    if (neu->laden(std::move(datei)) != 0)
        return meldung(ip.protokoll, "src/osra", 5877, " fehler beim veko init\n");
    result->leeren();
    ergebnis_izahl(result, neu->count());
    return 0;
}

int32_t veko(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    bool fehler;
    Stammbaum* s = stammbaum_des_knotens(ip, larg, fehler);
    if (fehler) return 1;
    if (!s || !rarg || rarg->term_typ != TERMLIST || !rarg->obj || rarg->termlist()->size() != 2)
        return meldung(ip.protokoll, "src/osra", 5901, " veko fehler !!!\n");
    TermListe& items = *rarg->termlist();
    int64_t nr[2];
    for (int k = 0; k < 2; ++k) {
        Term w;
        if (ip.wert(&items[static_cast<size_t>(k)], &w) != 0) return 1;
        if (!person_nummer(*s, w, nr[k]))
            return meldung(ip.protokoll, "src/osra", k == 0 ? 5908 : 5911, " veko fehler !!!\n");
    }
    Bruch r;
    int32_t status;
    try {
        status = relationship(*s, nr[0], nr[1], r);
    } catch (const std::bad_alloc&) {
        return meldung(ip.protokoll, "src/osra", 5914, " veko: zu wenig Speicher\n");
    }
    if (status != 0)
        return meldung(ip.protokoll, "src/osra", 5913,
                       " veko: Koeffizient passt in keinen 64-bit-Bruch\n");
    result->leeren();
    ergebnis_rzahl(result, r);
    return 0;
}

int32_t vkname(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    bool fehler;
    Stammbaum* s = stammbaum_des_knotens(ip, larg, fehler);
    if (fehler) return 1;
    if (!s || !rarg)
        return meldung(ip.protokoll, "src/osra", 5929, " operanden fehler bei vkname \n");
    Term w;
    if (ip.wert(rarg, &w) != 0)
        return meldung(ip.protokoll, "src/osra", 5932, " operanden fehlen bei vkname \n");
    if (w.term_typ != IZAHL)
        return meldung(ip.protokoll, "src/osra", 5934, " operanden fehlen bei vkname \n");
    result->leeren();
    ergebnis_text(result, s->name_of(w.izahl));
    return 0;
}

// The word is bound, but a pedigree to reload has no way to be named: it
// would have to stand as a handle value in the program itself, which no
// parsed node is. So it always ends here, with or without a left operand.
int32_t vkinit(Lauf& ip, Term*, Term*, Term* result) {
    result->leeren();
    ergebnis_izahl(result, 1);
    return meldung(ip.protokoll, "src/osra", 5920, " fehler beim veko init\n");
}

} // namespace

WortGruppe woerter_verwandtschaft() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- kinship
        {"Veko", &Veko, 0, 9},
        {"veko", &veko, 0, 9},
        {"vkinit", &vkinit, 0, 9},
        {"vkname", &vkname, 0, 9},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
