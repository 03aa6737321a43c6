// Statement execution and term evaluation ("src/osra"): work_anw runs one
// statement and reports break, continue and return through three flags; wert
// evaluates a node, calling operator handlers and user functions.
#include "osra/ganz_lesen.h"
#include "osra/interpreter.h"
#include "blockausgabe.h"
#include "osra/kern.h"
#include "osra/wortliste.h"
#include "platform/dateisystem.h"
#include "platform/stapel.h"

#include <algorithm>
#include <ostream>

namespace {

// A call argument into its slot, apart from the call's own code, which then
// stays lean for the integer arguments that skip it.
[[gnu::noinline]] bool als_argument(Var& slot, Term& t) {
    return in_variable<ablage_argument>(slot, t);
}

} // namespace

bool Interpreter::stapel_erschoepft() {
    meldung(protokoll, "src/osra", 708, " Verschachtelung zu tief, Stapel erschoepft\n");
    return false;
}

Var* Lauf::var_von(uint32_t lokal, int64_t index) {
    if (lokal) {
        Frame* akt_rahmen = als_interpreter(*this).akt_rahmen;
        if (!akt_rahmen || index < 0 || static_cast<uint64_t>(index) >= akt_rahmen->size()) {
            meldung(protokoll, "src/osra", 615, " lokale Variable ausserhalb ihres Aufrufs\n");
            return nullptr;
        }
        return &(*akt_rahmen)[static_cast<size_t>(index)];
    }
    if (index < 0 || static_cast<uint64_t>(index) >= variablen.size()) {
        meldung(protokoll, "src/osra", 617, " ungueltiger Variablenindex\n");
        return nullptr;
    }
    return &variablen[static_cast<size_t>(index)];
}

Var& Lauf::var_vordefiniert(Vordefiniert slot) {
    return variablen[static_cast<size_t>(slot)];
}

void Lauf::schritt_grenze_erreicht() {
    const BlockAusgabe* senke = als_interpreter(*this).senke.get();
    if (senke && !senke->gut())
        meldung(protokoll, "src/osra", 374, " Schreibfehler Ausgabe\n");
    else
        meldung(protokoll, "src/osra", 709, " Schrittgrenze erreicht\n");
}

void Interpreter::ausgabe_scheitert(void* ziel) {
    Interpreter& ip = *static_cast<Interpreter*>(ziel);
    ip.grenze_jetzt = 1;
    ip.schritte = 1;
}

void Interpreter::senke_oeffnen(FILE* datei, std::ostream* strom, size_t groesste) {
    senke = std::make_unique<BlockAusgabe>(datei, strom, groesste);
    senke->bei_fehler(&Interpreter::ausgabe_scheitert, this);
    for (FILE* f : ungeleert)
        if (f == datei) senke->vor_erstem_byte(&Interpreter::vor_erstem_byte, this);
}

// The output a senke writes to is emptied now, as its first byte comes.
bool Interpreter::vor_erstem_byte(void* ziel, FILE* datei) {
    auto& u = static_cast<Interpreter*>(ziel)->ungeleert;
    u.erase(std::remove(u.begin(), u.end(), datei), u.end());
    return datei_leeren(datei);
}

// After a run that succeeded: an output it never wrote to ends empty, as
// one it wrote to holds just what it wrote. False when emptying failed.
bool Interpreter::ausgaben_leeren() {
    bool gut = true;
    for (FILE* f : ungeleert) gut = datei_leeren(f) && gut;
    ungeleert.clear();
    return gut;
}

namespace {

// The texts of joins, element reads and printf are counted where they are
// built or read, by the one meaning every way through the evaluator shares.
bool zaehlt_ergebnis(OpHandler h) {
    return h != &wort::plus && h != &wort::indizierung && h != &wort::printf;
}

} // namespace

// Every evaluation that nests without bound passes through here (or a
// call): the guard of the stack stands on it, as it stands on the parser.
int32_t Interpreter::wert_operation(Lauf& ip, Term* node, Term* result) {
    std::ostream* protokoll = ip.protokoll;
    if (!als_interpreter(ip).stapel_ok())
        return meldung(protokoll, "src/osra", 702, " fehler bei wert\n");
    result->izahl = node->izahl;
    if (!node->handler) {
        meldung(protokoll, "src/osra", 706, " Komma ausserhalb einer Liste\n");
        return meldung(protokoll, "src/osra", 702, " fehler bei wert\n");
    }
    if (node->handler(ip, node->larg, node->rarg, result) != 0)
        return meldung(protokoll, "src/osra", 702, " fehler bei wert\n");
    if (ip.schritt_grenze && zaehlt_ergebnis(node->handler)) ip.text_zaehlen(*result);
    return 0;
}

bool Interpreter::form_verfehlt(const Term* node) {
    const Form* f = form_von(node->handler);
    return f && form_fehler(*f, node->larg, node->rarg);
}

int32_t Interpreter::wert_formfehler(Lauf& ip, Term* node, Term* result) {
    result->izahl = node->izahl;
    const Formfehler& f = *form_fehler(*form_von(node->handler), node->larg, node->rarg);
    meldung(ip.protokoll, "src/osra", f.nr, f.text);
    return meldung(ip.protokoll, "src/osra", 702, " fehler bei wert\n");
}

int32_t Interpreter::wert_aufruf(Lauf& lauf, Term* node, Term* result) {
    return als_interpreter(lauf).aufruf_in(node, result);
}

int32_t Interpreter::wert_var(Lauf& lauf, Term* node, Term* result) {
    return als_interpreter(lauf).wert_variable(node, result);
}

int32_t wert_nach_art(Lauf& ip, Term* node, Term* result) {
    switch (node->term_typ) {
    case NONE:
        result->leeren();
        return 0;
    case IZAHL:
    case BOOL:
    case FUNKTION:
        ergebnis_izahl(result, node->izahl, node->term_typ);
        return 0;
    case RZAHL:
        ergebnis_rzahl(result, node->rzahl);
        return 0;
    case FZAHL:
        ergebnis_fzahl(result, node->fzahl);
        return 0;
    case BYTE:
        ergebnis_byte(result, node->byte);
        return 0;
    case TEXT:
        ergebnis_text(result, node->text);
        return 0;
    case IZAHLPTR:
        if (!node->obj) break;
        ergebnis_izahl(result, *node->izahlptr());
        return 0;
    case TEXTPTR:
    case NLHANDLE:
    case VEKOHANDLE:
    case RDIRHANDLE:
    case BVECTOR:
    case IVECTOR:
    case RVECTOR:
    case FVECTOR:
    case SVECTOR:
    case TERMLIST:
        if (!node->obj) break;
        ergebnis_obj(result, node->term_typ, node->obj);
        return 0;
    case OPERATION:
        // A node that was never bound (term mode) is checked here.
        if (Interpreter::form_verfehlt(node)) return Interpreter::wert_formfehler(ip, node, result);
        return Interpreter::wert_operation(ip, node, result);
    case AUFRUF:
        return Interpreter::wert_aufruf(ip, node, result);
    case VARIABLE:
        return Interpreter::wert_var(ip, node, result);
    default:
        break;
    }
    *ip.protokoll << "src/osra" << 707 << " fehler bei wert, term_typ " << node->term_typ << "\n";
    return 1;
}

int32_t Interpreter::wert_variable(Term* node, Term* result) {
    if (!node->lokal) {
        if (node->izahl == VD_TAG) return wort::tag(*this, nullptr, nullptr, result);
        if (node->izahl == VD_UHR) return wort::uhr(*this, nullptr, nullptr, result);
        if (node->izahl == VD_CPUZEIT) return wort::cpuzeit(*this, nullptr, nullptr, result);
    }
    Var* v = var_von(node->lokal, node->izahl);
    if (!v) return 1;
    if (als_wert<lesart_variable>(*result, *v)) return 0;
    *protokoll << "src/osra" << 614 << " var '" << v->name << "' hat ungueltigen typ" << v->typ
               << "\n";
    return 1;
}

namespace {

// The frame of a call: reserved before the arguments are evaluated, so
// calls inside the arguments stack above it; it becomes the current frame
// only when the body runs, and is left as new on every way out. The slots
// stay from call to call with their text capacity, so a call only writes
// what it sets.
struct Rahmen {
    Interpreter& ip;
    Frame* vorher;
    Frame& fr;
    Rahmen(Interpreter& ip, size_t slots) : ip(ip), vorher(ip.akt_rahmen), fr(reservieren(ip)) {
        if (fr.size() != slots) fr.resize(slots);
    }
    void betreten() { ip.akt_rahmen = &fr; }
    ~Rahmen() {
        for (Var& v : fr) v.slot_leeren();
        --ip.frame_belegt;
        ip.akt_rahmen = vorher;
    }
    Rahmen(const Rahmen&) = delete;
    Rahmen& operator=(const Rahmen&) = delete;
    static Frame& reservieren(Interpreter& ip) {
        if (ip.frame_belegt == ip.frames.size()) ip.frames.push_back(std::make_unique<Frame>());
        return *ip.frames[ip.frame_belegt++];
    }
};

size_t argumente(const Term* node) {
    const TermListe* args = node->termlist();
    return args ? args->size() : 0;
}

} // namespace

// The arguments into the slots after slot 0; nothing holds a reference into
// the frame while it fills.
[[gnu::always_inline]] inline int32_t Interpreter::argumente_fuellen(TermListe* args, size_t n,
                                                                     Frame& fr) {
    Var* slots = fr.data() + 1;
    for (size_t i = 0; i < n; ++i) {
        Var& slot = slots[i];
        int64_t g;
        Halter v;
        const int32_t st = ganz_wert(*this, args->data() + i, g, v);
        if (st == 1) return 1;
        if (st == 0) {
            slot.neu_als_zahl(g);
            continue;
        }
        if (!als_argument(slot, *v)) {
            *protokoll << "src/osra" << 654 << " term hat ungueltigen typ" << v->term_typ << "\n";
            return 1;
        }
    }
    return 0;
}

// The function, the arity and the body are checked here unless the binder
// found them right (fest); the arguments are evaluated before the arity is
// refused. The body of a checked call runs in line.
template <bool fest, class Ablage>
[[gnu::always_inline]] inline int32_t Interpreter::aufruf(Term* node, Ablage ablage) {
    if (!stapel_ok() || !schritt_ok()) return 1;
    if (!fest && (node->izahl < 0 || static_cast<uint64_t>(node->izahl) >= funktionen.size())) {
        meldung(protokoll, "src/osra", 657, " unbekannte function\n");
        return 1;
    }
    const FunctionDef& f = funktionen[static_cast<size_t>(node->izahl)];
    TermListe* args = node->termlist();
    const size_t nargs = fest ? f.nparam : argumente(node);
    // nargs + 1 is more only when the call is refused after its arguments.
    Rahmen rahmen(*this, fest ? f.rahmen_groesse : std::max(nargs + 1, f.lokale.size()));
    if (argumente_fuellen(args, nargs, rahmen.fr) != 0) return 1;
    if constexpr (!fest) {
        if (nargs != f.nparam) {
            *protokoll << "function " << f.name << " definiert mit " << f.nparam << " Argumenten"
                       << "\n        aber aufgerufen mit " << nargs << " Argumenten\n";
            return 1;
        }
        if (!f.rumpf) {
            *protokoll << "src/osra" << 656 << " function " << f.name
                       << " ist deklariert, aber nicht definiert\n";
            return 1;
        }
    }
    rahmen.betreten();
    if constexpr (fest) {
        if (rumpf_lauf(f.rumpf) != 0) return 1;
    } else {
        if (rumpf_ausfuehren(f.rumpf) != 0) return 1;
    }
    return ablage(rahmen.fr[0]);
}

int32_t Interpreter::aufruf_in(Term* node, Term* result) {
    return aufruf<false>(node, [&](Var& slot0) { return rueckgabe(slot0, result); });
}

// The returned value as an integer, else into halter.
[[gnu::always_inline]] inline int32_t Interpreter::rueckgabe_ganz(Var& slot0, int64_t& out,
                                                                  Halter& halter) {
    if (slot0.typ == V_IZAHL) {
        out = slot0.izahl;
        return 0;
    }
    if (rueckgabe(slot0, &halter.machen()) != 0) return 1;
    return 2;
}

bool Interpreter::aufruf_fest(const Term* node) const {
    if (node->izahl < 0 || static_cast<uint64_t>(node->izahl) >= funktionen.size()) return false;
    const FunctionDef& f = funktionen[static_cast<size_t>(node->izahl)];
    return f.rumpf && argumente(node) == f.nparam;
}

int32_t Interpreter::aufruf_fest_ganz(Interpreter& ip, Term* node, int64_t& out, Halter& halter) {
    return ip.aufruf<true>(node, [&](Var& slot0) { return ip.rueckgabe_ganz(slot0, out, halter); });
}

int32_t Interpreter::rueckgabe(Var& slot0, Term* result) {
    // Only the fields of the returned kind are written; nothing else of
    // the result may hold a value on.
    if (result->obj) result->obj.reset();
    if (slot0.typ == V_NONE) {
        result->leeren();
        return 0;
    }
    if (!als_wert<lesart_rueckgabe>(*result, slot0))
        return meldung(protokoll, "src/osra", 691, " ungueltiger typ\n");
    return 0;
}

// A return: an integer goes straight into the return slot, or to the exit
// code; anything else, and a failure, by rueckgabe_ablegen.
[[gnu::always_inline]] inline int32_t Interpreter::anw_return(Anw* anw, uint32_t& brk,
                                                              uint32_t& ret, bool im_block) {
    int64_t g = 0;
    Halter h;
    const int32_t st = anw->term ? ganz_wert(*this, anw->term, g, h) : 0;
    if (st != 0) return rueckgabe_ablegen(st, h, brk, ret, im_block);
    if (!akt_rahmen) {
        exit_code = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(g)));
        ret = 1;
        return 0;
    }
    Var& slot0 = (*akt_rahmen)[0];
    slot0.neu_als_zahl(g);
    brk = 1;
    ret = 1;
    return 0;
}

int32_t Interpreter::rueckgabe_ablegen(int32_t st, Halter& h, uint32_t& brk, uint32_t& ret,
                                       bool im_block) {
    if (st == 1)
        return im_block ? meldung(protokoll, "src/osra", 438, " fehler\n")
                        : meldung(protokoll, "src/osra", 399,
                                  " fehler in work_anw bei return bei wert\n");
    Term& v = *h;
    if (!akt_rahmen) {
        if (v.term_typ != IZAHL)
            return meldung(protokoll, "src/osra", im_block ? 455 : 420,
                           " fehler in work_anw bei return bei wert\n");
        exit_code = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v.izahl)));
        ret = 1;
        return 0;
    }
    // A refused kind leaves the slot untouched.
    if (!in_variable<ablage_rueckgabe>((*akt_rahmen)[0], v)) {
        if (im_block) {
            *protokoll << "src/osra" << 450 << " fehler in work_anw bei return mit typ "
                       << v.term_typ << "\n";
            return 1;
        }
        return meldung(protokoll, "src/osra", 414, " fehler in work_anw bei return bei wert\n");
    }
    brk = 1;
    ret = 1;
    return 0;
}

int32_t Interpreter::zweig_fehler(bool dann) {
    return meldung(protokoll, "src/osra", dann ? 518 : 523, " fehler\n");
}

int32_t Interpreter::bedingung_werten(Term* t) {
    Term v;
    if (wert(t, &v) != 0) {
        meldung(protokoll, "src/osra", 507, " fehler\n");
        return -1;
    }
    if (v.term_typ == CHAR) {
        v.term_typ = IZAHL;
        v.izahl = v.zeichen;
    } else if (v.term_typ == BYTE) {
        v.term_typ = IZAHL;
        v.izahl = v.byte;
    }
    if (v.term_typ != BOOL && v.term_typ != IZAHL) {
        *protokoll << "src/osra" << 511 << " typ fehler " << v.term_typ << "\n";
        return -1;
    }
    return v.izahl != 0;
}

// A comparison of two integers decides without a value of its own; a
// branch that is a return (the guard of most recursions) runs without a
// statement level of its own, with the messages of both levels.
[[gnu::always_inline]] inline int32_t Interpreter::if_lauf(Anw* anw, uint32_t& brk, uint32_t& cont,
                                                           uint32_t& ret) {
    int32_t w = bedingung(*this, anw->term);
    if (w == GENERISCH && (w = bedingung_werten(anw->term)) < 0) return 1;
    Anw* zweig = w ? anw->anw1 : anw->anw2;
    if (!zweig) return 0;
    const int32_t st = zweig->anw_typ == A_RETURN ? anw_return(zweig, brk, ret, false)
                                                  : work_anw(zweig, brk, cont, ret);
    return st != 0 ? zweig_fehler(w == 1) : 0;
}

// The statements of a block by work_anw's rules; a return directly in the
// block has messages of its own.
[[gnu::always_inline]] inline int32_t Interpreter::block_lauf(Anw* anw, uint32_t& brk,
                                                              uint32_t& cont, uint32_t& ret) {
    uint32_t b = 0, c = 0, r = 0;
    for (Anw* s : anw->block) {
        int32_t st;
        if (s->anw_typ == A_RETURN)
            return anw_return(s, brk, ret, true);
        else if (s->anw_typ == A_IF)
            st = if_lauf(s, b, c, r);
        else
            st = work_anw(s, b, c, r);
        if (st != 0) return meldung(protokoll, "src/osra", 466, " fehler\n");
        if (b | c | r) {
            if (b) brk = 1;
            if (c) cont = 1;
            if (r) ret = 1;
            return 0;
        }
    }
    return 0;
}

int32_t Interpreter::block_ausfuehren(Anw* anw, uint32_t& brk, uint32_t& cont, uint32_t& ret) {
    return block_lauf(anw, brk, cont, ret);
}

[[gnu::always_inline]] inline int32_t Interpreter::rumpf_lauf(Anw* rumpf) {
    uint32_t b = 0, c = 0, r = 0;
    return rumpf->anw_typ == A_BLOCK ? block_lauf(rumpf, b, c, r) : work_anw(rumpf, b, c, r);
}

int32_t Interpreter::rumpf_ausfuehren(Anw* rumpf) {
    return rumpf_lauf(rumpf);
}

int32_t Interpreter::ausdruck_werten(Term* t) {
    Term v;
    if (wert(t, &v) != 0) return meldung(protokoll, "src/osra", 533, " fehler\n");
    return 0;
}

int32_t Interpreter::work_anw(Anw* anw, uint32_t& brk, uint32_t& cont, uint32_t& ret) {
    switch (anw->anw_typ) {
    case A_LEER:
        return 0;
    case A_CONTINUE:
        cont = 1;
        return 0;
    case A_BREAK:
        brk = 1;
        return 0;
    case A_RETURN:
        return anw_return(anw, brk, ret, false);
    case A_BLOCK:
        return block_ausfuehren(anw, brk, cont, ret);
    case A_FOR: {
        uint32_t b = 0, c = 0, r = 0;
        Term v;
        if (wert(anw->init, &v) != 0) return meldung(protokoll, "src/osra", 482, " fehler\n");
        for (;;) {
            const int32_t w = bedingung(*this, anw->term);
            if (w == 0) break;
            if (w == GENERISCH) {
                if (wert(anw->term, &v) != 0)
                    return meldung(protokoll, "src/osra", 486, " fehler\n");
                if (v.term_typ == BOOL || v.term_typ == IZAHL) {
                    if (v.izahl == 0) break;
                } else if (v.term_typ != NONE) {
                    return meldung(protokoll, "src/osra", 488, " fehler\n");
                }
            }
            // A body of one "+=" or "++" runs as its statement would run it.
            Anw* rumpf = anw->anw1;
            if (!(rumpf->anw_typ == A_AUSDRUCK && verworfen(*this, rumpf->term))) {
                if (work_anw(rumpf, b, c, r) != 0)
                    return meldung(protokoll, "src/osra", 492, " fehler\n");
                if (r) {
                    ret = 1;
                    break;
                }
                if (b) break;
            }
            // Every round counts once, before its step.
            if (!schritt_ok()) return meldung(protokoll, "src/osra", 500, " fehler\n");
            if (verworfen(*this, anw->schritt)) continue;
            if (wert(anw->schritt, &v) != 0)
                return meldung(protokoll, "src/osra", 500, " fehler\n");
        }
        return 0;
    }
    case A_IF:
        return if_lauf(anw, brk, cont, ret);
    case A_AUSDRUCK:
        return ausdruck_anw(anw);
    default:
        *protokoll << "src/osra" << 535 << " anw_typ fehler " << anw->anw_typ << " \n";
        return 1;
    }
}
