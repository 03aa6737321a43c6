// Vectors, pointer cells and string objects of Ostrivo ("src/osra"): typed
// vectors made in a variable, appending to and emptying a string vector, new
// integer and text cells, and texts that are cut, searched and edited in place.
// Everything lives in the shared slot of the values, so a vector, a cell or a
// list is freed by its last holder and never under another.
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/wortliste.h"
#include "speicherwache.h"

#include <iterator>
#include <ostream>
#include <string_view>

namespace {

bool auszuwerten(const Term* t) {
    return t->term_typ == OPERATION || t->term_typ == VARIABLE || t->term_typ == AUFRUF;
}

// Positions outside the text are clamped to it: a negative start is 0, a start
// past the end is the end.
size_t klemme(int64_t start, size_t laenge) {
    if (start < 0) return 0;
    return static_cast<uint64_t>(start) > laenge ? laenge : static_cast<size_t>(start);
}

// A negative count means the rest of the text.
size_t anzahl(int64_t n) {
    return n < 0 ? std::string::npos : static_cast<size_t>(n);
}

struct Elementfehler {
    long auswertung, typ;
    const char* text;
};

// ORDER VECTOR_KIND: these four tables go by subcode, Bvector, Ivector,
// Fvector, Rvector, Svector.
const Elementfehler element_fehler[] = {
    {6012, 6014, " Bvector init: elementfehler\n"}, {6032, 6034, " Ivector init: elementfehler\n"},
    {6042, 6045, " Fvector init: elementfehler\n"}, {6053, 6055, " Rvector init: elementfehler\n"},
    {6062, 6064, " Svector init: elementfehler\n"},
};
const size_t element_groesse[] = {sizeof(unsigned char), sizeof(int64_t), sizeof(double),
                                  sizeof(Bruch), sizeof(std::string)};

// A vector of n elements of the kind art into v, which then holds it; v
// stays as it was when it cannot be made.
void* neuer_vektor(Var& v, int64_t art, size_t n) {
    switch (art) {
    case 0:
        return &v.vektor_setzen(std::make_shared<BVektor>(n));
    case 1:
        return &v.vektor_setzen(std::make_shared<IVektor>(n));
    case 2:
        return &v.vektor_setzen(std::make_shared<FVektor>(n));
    case 3:
        return &v.vektor_setzen(std::make_shared<RVektor>(n));
    default:
        return &v.vektor_setzen(std::make_shared<SVektor>(n));
    }
}

// Stores item i of a list into the new vector; false for a kind the vector
// does not take.
bool element_setzen(void* vektor, int64_t art, size_t i, const Term& w) {
    switch (art) {
    case 0:
        if (w.term_typ != IZAHL) return false;
        (*static_cast<BVektor*>(vektor))[i] =
            static_cast<unsigned char>(static_cast<uint64_t>(w.izahl) & 0xFF);
        return true;
    case 1:
        if (w.term_typ != IZAHL) return false;
        (*static_cast<IVektor*>(vektor))[i] = w.izahl;
        return true;
    case 2:
        if (w.term_typ == FZAHL)
            (*static_cast<FVektor*>(vektor))[i] = w.fzahl;
        else if (w.term_typ == IZAHL)
            (*static_cast<FVektor*>(vektor))[i] = static_cast<double>(w.izahl);
        else
            return false;
        return true;
    case 3:
        if (w.term_typ != RZAHL) return false;
        (*static_cast<RVektor*>(vektor))[i] = w.rzahl;
        return true;
    default:
        if (w.term_typ != TEXT) return false;
        (*static_cast<SVektor*>(vektor))[i] = w.text;
        return true;
    }
}

} // namespace

namespace wort {

namespace {
int32_t substr(Lauf& ip, Term* larg, Term* rarg, Term* result);
int32_t find(Lauf& ip, Term* larg, Term* rarg, Term* result);
} // namespace

} // namespace wort

bool Lauf::ohne_schreibwirkung(const Term* t) {
    if (!t || t->term_typ == VARIABLE) return true;
    if (t->term_typ == AUFRUF) return false;
    if (t->term_typ == TERMLIST) {
        if (t->obj)
            for (const Term& item : *t->termlist())
                if (!ohne_schreibwirkung(&item)) return false;
        return true;
    }
    if (t->term_typ != OPERATION) return true;
    // Words that only compute from their operands: an index is not among
    // them (an item of a list runs when it is read), nor len of a list,
    // which cuts or pads its target.
    static const OpHandler rein[] = {
        &wort::plus,     &wort::mal,       &wort::hoch,     &wort::mod,     &wort::abs,
        &wort::sign,     &wort::gleich,    &wort::ungleich, &wort::kleiner, &wort::kl_gl,
        &wort::groesser, &wort::gr_gl,     &wort::UND,      &wort::ODER,    &wort::NICHT,
        &wort::ganzteil, &wort::gleitwert, &wort::substr,   &wort::find,    &wort::len,
    };
    bool gefunden = false;
    for (OpHandler h : rein) gefunden = gefunden || t->handler == h;
    if (!gefunden || (t->handler == &wort::len && t->rarg && t->rarg->term_typ == TERMLIST))
        return false;
    return ohne_schreibwirkung(t->larg) && ohne_schreibwirkung(t->rarg);
}

namespace wort {

namespace {

// The variable a text word edits: the left operand's, or `&` without one;
// null when it is not a variable holding a text (kind then says what it was).
Var* text_ziel(Lauf& ip, Term* larg, uint32_t& kind) {
    kind = larg ? larg->term_typ : NONE;
    if (larg && larg->term_typ != VARIABLE) return nullptr;
    Var* v = larg ? ip.var_von(larg->lokal, larg->izahl) : ip.var_von(0, VD_ZEILE);
    if (!v) return nullptr;
    kind = v->typ;
    return v->typ == V_TEXT ? v : nullptr;
}

// The text a reading word searches: the left operand's value, or `&`. A text
// variable is read where it stands, without a copy, when the other operand
// cannot change it (a start such as p + 1 or len a - 1 cannot); otherwise
// the value is taken first, as the order of evaluation says. Null after a
// failed evaluation (fehler) or for a value that is no text.
const std::string* text_lesen(Lauf& ip, Term* larg, const Term* anderer, Term& halter,
                              bool& fehler) {
    fehler = false;
    Var* v = nullptr;
    if (!larg) {
        v = ip.var_von(0, VD_ZEILE);
        if (!v) fehler = true;
        if (!v || v->typ != V_TEXT) return nullptr;
    } else if (larg->term_typ == VARIABLE && !ist_uhrvariable(larg)) {
        v = ip.var_von(larg->lokal, larg->izahl);
        if (v && v->typ != V_TEXT) v = nullptr;
    }
    if (v) {
        if (ip.ohne_schreibwirkung(anderer)) return &v->text;
        halter.term_typ = TEXT;
        halter.text = v->text;
        return &halter.text;
    }
    if (ip.wert(larg, &halter) != 0) {
        fehler = true;
        return nullptr;
    }
    if (halter.term_typ == TEXT) return &halter.text;
    if (halter.term_typ == TEXTPTR && halter.obj) return halter.textptr();
    return nullptr;
}

int32_t vector_init(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    const int64_t art = result->izahl >= 0 && result->izahl <= 4 ? result->izahl : 4;
    if (!larg || larg->term_typ != VARIABLE || !rarg)
        return meldung(ip.protokoll, "src/osra", 5982, " Vector init err ( mit linksarg)\n");
    Term r;
    if (ip.wert(rarg, &r) != 0) {
        *ip.protokoll << "src/osra" << 5985 << " Vector Fehler bei rechtsarg " << r.term_typ
                      << "\n";
        return 1;
    }
    Var* v = ip.var_von(larg->lokal, larg->izahl);
    if (!v) return 1;
    if (v->typ != V_NONE) {
        *ip.protokoll << "src/osra" << 6072 << " vector init: typwechsel nicht kodiert " << v->typ
                      << "\n";
        return 1;
    }
    auto groesse_fehler = [&] {
        *ip.protokoll << "src/osra" << 5987 << " Vector Fehler bei rechtsarg " << r.term_typ
                      << "\n";
        return 1;
    };
    size_t n;
    if (r.term_typ == IZAHL) {
        if (r.izahl < 0 || zu_gross(static_cast<uint64_t>(r.izahl), element_groesse[art]))
            return groesse_fehler();
        n = static_cast<size_t>(r.izahl);
    } else if (r.term_typ == TERMLIST && r.obj) {
        n = r.termlist()->size();
    } else {
        return meldung(ip.protokoll, "src/osra", 6070,
                       " vector init: nur izahl oder termlist zulaessig\n");
    }
    void* roh = nullptr;
    if (!speicher_reicht([&] { roh = neuer_vektor(*v, art, n); })) return groesse_fehler();
    result->leeren();
    if (r.term_typ == IZAHL) return 0;

    // The vector stands in the variable from here on; an item that fails
    // leaves it there with the items stored so far. The list is held, so
    // an item may even delete the variable.
    std::shared_ptr<void> halt_liste = r.obj;
    std::shared_ptr<void> halt_vektor = v->obj;
    TermListe& items = *r.termlist();
    const Elementfehler& f = element_fehler[art];
    Term w;
    for (size_t i = 0; i < n; ++i) {
        w.leeren();
        if (ip.wert(&items[i], &w) != 0)
            return meldung(ip.protokoll, "src/osra", f.auswertung, f.text);
        if (!element_setzen(roh, art, i, w))
            return meldung(ip.protokoll, "src/osra", f.typ, f.text);
    }
    return 0;
}

int32_t push_back(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    auto vektor = [&]() -> SVektor* {
        if (larg->term_typ != VARIABLE) return nullptr;
        Var* v = ip.var_von(larg->lokal, larg->izahl);
        return v ? v->gehaltener_svektor() : nullptr;
    };
    if (!vektor()) return meldung(ip.protokoll, "src/osra", 6080, " push_back fehler !!!\n");
    Term w;
    const Term* t = rarg;
    if (auszuwerten(rarg)) {
        if (ip.wert(rarg, &w) != 0) return meldung(ip.protokoll, "src/osra", 6081, "\n");
        t = &w;
    }
    if (t->term_typ != TEXT)
        return meldung(ip.protokoll, "src/osra", 6083, " push_back fehler !!!\n");
    // The evaluation may have run a function that deleted the vector.
    SVektor* sv = vektor();
    if (!sv) return meldung(ip.protokoll, "src/osra", 6080, " push_back fehler !!!\n");
    if (!speicher_reicht([&] { sv->push_back(t->text); }))
        return meldung(ip.protokoll, "src/osra", 6084, " push_back: kein Speicher\n");
    ergebnis_izahl(result, 0);
    return 0;
}

int32_t clear(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Var* v = nullptr;
    if (!larg && rarg && rarg->term_typ == VARIABLE) v = ip.var_von(rarg->lokal, rarg->izahl);
    SVektor* sv = v ? v->gehaltener_svektor() : nullptr;
    if (!sv) return meldung(ip.protokoll, "src/osra", 6280, " clear fehler !!!\n");
    sv->clear();
    ergebnis_izahl(result, 0);
    return 0;
}

int32_t Izahlptr(Lauf&, Term*, Term*, Term* result) {
    result->leeren();
    ergebnis_obj(result, IZAHLPTR, std::make_shared<int64_t>(0));
    return 0;
}

int32_t Textptr(Lauf&, Term*, Term*, Term* result) {
    result->leeren();
    ergebnis_obj(result, TEXTPTR, std::make_shared<std::string>());
    return 0;
}

int32_t String(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    if (larg->term_typ != VARIABLE)
        return meldung(ip.protokoll, "src/osra", 6095, " String linkes arg keine Var\n");
    Term r;
    if (ip.wert(rarg, &r) != 0) {
        *ip.protokoll << "src/osra" << 6098 << " String Fehler bei rechtsarg " << r.term_typ
                      << "\n";
        return 1;
    }
    if (r.term_typ != IZAHL || r.izahl < 0) {
        *ip.protokoll << "src/osra" << 6100 << " String rechtsarg < 0 " << r.izahl << "\n";
        return 1;
    }
    Var* v = ip.var_von(larg->lokal, larg->izahl);
    if (!v) return 1;
    auto zu_lang = [&] {
        *ip.protokoll << "src/osra" << 6101 << " String zu lang " << r.izahl << "\n";
        return 1;
    };
    if (zu_gross(static_cast<uint64_t>(r.izahl), 1)) return zu_lang();
    if (!speicher_reicht([&] { v->text.resize(static_cast<size_t>(r.izahl), '\0'); }))
        return zu_lang();
    v->als_text();
    result->leeren();
    return 0;
}

int32_t substr(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term halter;
    bool fehler;
    auto kein_text = [&] {
        if (fehler) return 1;
        *ip.protokoll << "src/osra" << 6130 << " substr linksarg kein text " << halter.term_typ
                      << "\n";
        return 1;
    };
    const std::string* text = text_lesen(ip, larg, rarg, halter, fehler);
    if (!text) return kein_text();
    int64_t start, laenge = -1;
    if (rarg->term_typ == TERMLIST && rarg->obj && rarg->termlist()->size() == 2) {
        Term a, b;
        TermListe& items = *rarg->termlist();
        if (ip.wert(&items[0], &a) != 0 || ip.wert(&items[1], &b) != 0 || a.term_typ != IZAHL ||
            b.term_typ != IZAHL)
            return meldung(ip.protokoll, "src/osra", 6146, " substr fehler !!!\n");
        start = a.izahl;
        laenge = b.izahl;
    } else {
        Term a;
        if (ip.wert(rarg, &a) != 0 || a.term_typ != IZAHL) {
            *ip.protokoll << "src/osra" << 6153 << " substr fehler kein wert " << a.term_typ
                          << "\n";
            return 1;
        }
        start = a.izahl;
    }
    std::string teil = text->substr(klemme(start, text->size()), anzahl(laenge));
    ergebnis_text_tauschen(result, teil);
    return 0;
}

int32_t find(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    Term halter;
    bool fehler;
    auto kein_text = [&] {
        *ip.protokoll << "src/osra" << 6170 << " find kein wert " << halter.term_typ << "\n";
        return 1;
    };
    const std::string* text = text_lesen(ip, larg, rarg, halter, fehler);
    if (!text) return kein_text();
    Term gesucht;
    int64_t start = 0;
    if (rarg->term_typ == TERMLIST && rarg->obj && rarg->termlist()->size() == 2) {
        Term s;
        TermListe& items = *rarg->termlist();
        if (ip.wert(&items[0], &gesucht) != 0 || ip.wert(&items[1], &s) != 0 ||
            gesucht.term_typ != TEXT || s.term_typ != IZAHL)
            return meldung(ip.protokoll, "src/osra", 6179, " find fehler !!!\n");
        start = s.izahl;
    } else if (ip.wert(rarg, &gesucht) != 0 || gesucht.term_typ != TEXT) {
        *ip.protokoll << "src/osra" << 6186 << " find kein wert " << gesucht.term_typ << "\n";
        return 1;
    }
    // Only a start within the text is searched from, also for the empty text
    // sought, which is found right there.
    int64_t pos = -1;
    if (start >= 0 && static_cast<uint64_t>(start) < text->size()) {
        size_t p = std::string_view(*text).find(gesucht.text, static_cast<size_t>(start));
        if (p != std::string_view::npos) pos = static_cast<int64_t>(p);
    }
    ergebnis_izahl(result, pos);
    return 0;
}

int32_t erase(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    uint32_t kind;
    if (!text_ziel(ip, larg, kind)) {
        *ip.protokoll << "src/osra" << 6204 << " linksarg fehler bei erase " << kind << "\n";
        return 1;
    }
    if (!rarg || rarg->term_typ != TERMLIST || !rarg->obj || rarg->termlist()->size() != 2)
        return meldung(ip.protokoll, "src/osra", 6208, " erase arg fehler \n");
    TermListe& items = *rarg->termlist();
    Term a, b;
    if (ip.wert(&items[0], &a) != 0 || a.term_typ != IZAHL)
        return meldung(ip.protokoll, "src/osra", 6214, " erase arg fehler !!!\n");
    if (ip.wert(&items[1], &b) != 0 || b.term_typ != IZAHL)
        return meldung(ip.protokoll, "src/osra", 6216, " erase arg fehler !!!\n");
    Var* v = text_ziel(ip, larg, kind);
    if (!v) {
        *ip.protokoll << "src/osra" << 6204 << " linksarg fehler bei erase " << kind << "\n";
        return 1;
    }
    v->text.erase(klemme(a.izahl, v->text.size()), anzahl(b.izahl));
    ergebnis_izahl(result, 0);
    return 0;
}

int32_t append(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    uint32_t kind;
    auto kein_ziel = [&] {
        *ip.protokoll << "src/osra" << 6233 << " linksarg fehler bei apppend " << kind << "\n";
        return 1;
    };
    if (!text_ziel(ip, larg, kind)) return kein_ziel();
    Term w;
    if (!rarg || ip.wert(rarg, &w) != 0 ||
        (w.term_typ != TEXT && w.term_typ != BYTE && w.term_typ != CHAR)) {
        *ip.protokoll << "src/osra" << 6238 << " rechtsarg von append kein text " << w.term_typ
                      << "\n";
        return 1;
    }
    Var* v = text_ziel(ip, larg, kind);
    if (!v) return kein_ziel();
    const bool ok = speicher_reicht([&] {
        if (w.term_typ == TEXT)
            v->text += w.text;
        else
            v->text.push_back(w.term_typ == BYTE ? static_cast<char>(w.byte)
                                                 : static_cast<char>(w.zeichen));
    });
    if (!ok) return meldung(ip.protokoll, "src/osra", 6240, " append: kein Speicher\n");
    ergebnis_izahl(result, static_cast<int64_t>(v->text.size()));
    return 0;
}

int32_t resize(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    uint32_t kind;
    auto kein_ziel = [&] {
        *ip.protokoll << "src/osra" << 6250 << " linksarg fehler bei resize " << kind << "\n";
        return 1;
    };
    if (!text_ziel(ip, larg, kind)) return kein_ziel();
    if (!rarg) return meldung(ip.protokoll, "src/osra", 6252, " resize ohne rechtsarg\n");
    Term n, fuell;
    char fuellbyte = '\0';
    if (rarg->term_typ == TERMLIST && rarg->obj && rarg->termlist()->size() == 2) {
        TermListe& items = *rarg->termlist();
        if (ip.wert(&items[0], &n) != 0 || ip.wert(&items[1], &fuell) != 0 || n.term_typ != IZAHL ||
            fuell.term_typ != TEXT)
            return meldung(ip.protokoll, "src/osra", 6254, " resize arg fehler\n");
        if (!fuell.text.empty()) fuellbyte = fuell.text[0];
    } else if (ip.wert(rarg, &n) != 0 || n.term_typ != IZAHL) {
        return meldung(ip.protokoll, "src/osra", 6254, " resize arg fehler\n");
    }
    if (n.izahl < 0) {
        *ip.protokoll << "src/osra" << 6256 << " resize laenge < 0 " << n.izahl << "\n";
        return 1;
    }
    auto zu_lang = [&] {
        *ip.protokoll << "src/osra" << 6258 << " resize laenge zu gross " << n.izahl << "\n";
        return 1;
    };
    if (zu_gross(static_cast<uint64_t>(n.izahl), 1)) return zu_lang();
    Var* v = text_ziel(ip, larg, kind);
    if (!v) return kein_ziel();
    if (!speicher_reicht([&] { v->text.resize(static_cast<size_t>(n.izahl), fuellbyte); }))
        return zu_lang();
    ergebnis_izahl(result, n.izahl);
    return 0;
}

} // namespace

constexpr Form zeiger_form = keine(5955, " operanden fehler bei Izahlptr \n");

WortGruppe woerter_vektoren() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- vectors, pointers and string objects
        {"Textptr", &Textptr, 0, 9, keine(5963, " operanden fehler bei Textptr \n")},
        {"push_back", &push_back, 0, 9, beide(6078, " push_back ohne Argumente\n")},
        {"clear", &clear, 0, 9},
        {"substr", &substr, 0, 9, mit_rechts(6132, " substr fehler\n")},
        {"find", &find, 0, 9, mit_rechts(6165, " find fehler\n")},
        {"erase", &erase, 0, 9},
        {"append", &append, 0, 9},
        {"resize", &resize, 0, 9},
        {"String", &String, 0, 9, beide(6093, " String linkes oder rechtes Argument fehlt\n")},
        // --- family vector_init (one handler, the subcode tells the words apart)
        {"Bvector", &vector_init, 0, 9},
        {"Ivector", &vector_init, 1, 9},
        {"Fvector", &vector_init, 2, 9},
        {"Rvector", &vector_init, 3, 9},
        {"Svector", &vector_init, 4, 9},
        // --- family Izahlptr (one handler, the subcode tells the words apart)
        {"Izahlptr", &Izahlptr, 0, 9, zeiger_form},
        {"Intptr", &Izahlptr, 0, 9, zeiger_form},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
