// The records every part of the interpreter shares: values and parse nodes
// (Term), variables (Var), tokens, statements, user functions and call frames,
// with the kind numbers that messages print. Vectors, lists, cells and handles
// are held by shared ownership, so no sharer can free them under another.
#pragma once

#include "osra/bruch.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

class Interpreter;
struct Term;
struct Var;

// ORDER TERM_KIND: the numbers are printed by messages and by typeof.
enum TermTyp : uint32_t {
    NONE = 0,
    CHAR = 1,
    IZAHL = 2,
    RZAHL = 3,
    FZAHL = 4,
    BOOL = 5,
    BYTE = 6,
    TEXT = 7,
    IZAHLPTR = 8,
    TEXTPTR = 9,
    OPERATION = 10,
    AUFRUF = 11,
    FUNKTION = 12,
    VARIABLE = 13,
    NLHANDLE = 18,
    VEKOHANDLE = 19,
    RDIRHANDLE = 20,
    BVECTOR = 21,
    IVECTOR = 22,
    RVECTOR = 23,
    FVECTOR = 24,
    SVECTOR = 25,
    SCANMUSTER = 27,
    TERMLIST = 29,
};

// ORDER VORDEFINIERT: the 30 predefined variables at the head of the variable
// table, in the order run appends them; the scanner binds "&", "$", "$$" and
// the system names to these indices.
enum Vordefiniert : int64_t {
    VD_ARG0 = 0, // "&0" to "&9" follow on
    VD_ZEILE = 10,
    VD_AUSGABE = 11,
    VD_PROTOKOLL = 12,
    VD_TA = 13,
    VD_ZNR = 14,
    VD_POS = 15,
    VD_TAG = 16,
    VD_UHR = 17,
    VD_CPUZEIT = 18,
    VD_RECSIZE = 19,
    VD_BREITE = 20,
    VD_HOEHE = 21,
    VD_RECHTS = 22,
    VD_HOCH = 23,
    VD_EINHEIT = 24,
    VD_PIXEL = 25,
    VD_STRICH = 26,
    VD_LOGO_X = 27,
    VD_LOGO_Y = 28,
    VD_LOGO_W = 29,
    VD_ANZAHL = 30,
};

enum VarTyp : uint32_t {
    V_NONE = 0,
    V_IZAHL = 1,
    V_RZAHL = 2,
    V_FZAHL = 3,
    V_TEXT = 4,
    V_BYTE = 5,
    V_BOOL = 6,
    V_IZAHLPTR = 7,
    V_TEXTPTR = 8,
    V_TERMLIST = 10,
    V_NL = 11,
    V_VEKO = 12,
    V_RDIR = 13,
    V_BVECTOR = 14,
    V_IVECTOR = 15,
    V_RVECTOR = 16,
    V_FVECTOR = 17,
    V_SVECTOR = 18,
};

// The one mapping between the kinds of values and of the variables that
// hold them: the pairs, and the two lookups made from them. A kind missing
// here (an operator node, a call, a pattern) no variable holds.
struct ArtPaar {
    uint32_t term_typ;
    uint32_t var_typ;
};
inline constexpr ArtPaar art_paare[] = {
    {IZAHL, V_IZAHL},     {RZAHL, V_RZAHL},     {FZAHL, V_FZAHL},           {TEXT, V_TEXT},
    {BYTE, V_BYTE},       {BOOL, V_BOOL},       {IZAHLPTR, V_IZAHLPTR},     {TEXTPTR, V_TEXTPTR},
    {TERMLIST, V_TERMLIST}, {NLHANDLE, V_NL},   {VEKOHANDLE, V_VEKO},       {RDIRHANDLE, V_RDIR},
    {BVECTOR, V_BVECTOR}, {IVECTOR, V_IVECTOR}, {RVECTOR, V_RVECTOR},       {FVECTOR, V_FVECTOR},
    {SVECTOR, V_SVECTOR},
};
// V_NONE for a term kind no variable holds.
constexpr uint32_t var_art(uint32_t term_typ) {
    for (const ArtPaar& p : art_paare)
        if (p.term_typ == term_typ) return p.var_typ;
    return V_NONE;
}
// NONE for a variable kind that holds nothing.
constexpr uint32_t term_art(uint32_t var_typ) {
    for (const ArtPaar& p : art_paare)
        if (p.var_typ == var_typ) return p.term_typ;
    return NONE;
}
namespace art_tabellen {
template <size_t N, class F> struct Tabelle {
    uint32_t art[N] = {};
    constexpr explicit Tabelle(F f) {
        for (size_t i = 0; i < N; ++i) art[i] = f(static_cast<uint32_t>(i));
    }
};
} // namespace art_tabellen
// The lookups as tables, for the evaluator's inner loops.
inline constexpr auto var_art_von = art_tabellen::Tabelle<TERMLIST + 1, decltype(&var_art)>(&var_art);
inline constexpr auto term_art_von =
    art_tabellen::Tabelle<V_SVECTOR + 1, decltype(&term_art)>(&term_art);
// The evaluator steps through the vector kinds of both sides side by side.
static_assert(SVECTOR - BVECTOR == V_SVECTOR - V_BVECTOR);
static_assert(var_art(BVECTOR) == V_BVECTOR && var_art(SVECTOR) == V_SVECTOR);
static_assert(term_art(var_art(TERMLIST)) == TERMLIST && term_art(var_art(RDIRHANDLE)) == RDIRHANDLE);
static_assert(var_art(OPERATION) == V_NONE && var_art(SCANMUSTER) == V_NONE &&
              var_art(CHAR) == V_NONE);
static_assert(var_art_von.art[TEXT] == V_TEXT && term_art_von.art[V_NL] == NLHANDLE);

enum TokTyp : uint32_t {
    T_ENDE = 0,
    T_IZAHL = 1,
    T_FZAHL = 2,
    T_TEXT = 3,
    T_SCANMUSTER = 5,
    T_OPERATOR = 7,
    T_FUNKTION = 8,
    T_VARIABLE = 10,
    T_SCHWEIF_AUF = 14,
    T_SCHWEIF_ZU = 15,
    T_RUND_AUF = 16,
    T_RUND_ZU = 17,
    T_ECKIG_AUF = 18,
    T_ECKIG_ZU = 19,
    T_SEMIKOLON = 21,
    T_SCHLUESSELWORT = 22,
    T_UND_BUCHSTABE = 23,
    T_PUNKT = 25,
};

enum AnwTyp : uint32_t {
    A_AUSDRUCK = 0,
    A_BLOCK = 1,
    A_FOR = 2,
    A_IF = 3,
    A_CONTINUE = 4,
    A_BREAK = 5,
    A_RETURN = 6,
    A_FUNKTION = 7,
    A_LEER = 9,
};

// Every operator and builtin: left node, right node (unevaluated, may be
// absent) and the caller's result; 0 done, 1 after its message.
using OpHandler = int32_t (Interpreter::*)(Term* larg, Term* rarg, Term* result);

// The evaluation bound to a node when the program is bound: the node into
// result, 0 done, 1 after its messages. wert is one call of it.
using Auswerter = int32_t (*)(Interpreter& ip, Term* node, Term* result);
// The evaluation by kind, of every node not bound (a value, a list item
// made at run time).
int32_t wert_nach_art(Interpreter& ip, Term* node, Term* result);

class Halter;

// One operand of a join read without evaluating it: a text (p set) or an
// integer.
struct Stueck {
    const char* p;
    size_t n;
    int64_t zahl;
};

// The other evaluations bound to a node with its auswerter: one table per
// shape the binder knows, so a caller asks the node and never looks at its
// shape. Each one that finds kinds it does not take has done nothing yet,
// and its caller takes the generic way; bindung_generisch is that way.
struct Bindung {
    // The value; the node's auswerter is this one.
    Auswerter wert;
    // The integer the node holds, read in place: nothing evaluated, nothing
    // written; false where the node must be evaluated.
    bool (*lesen)(Interpreter& ip, Term* node, int64_t& out);
    // The value wanted as an integer (a call argument, a returned value, an
    // operand of a sum of calls): 0 an integer in out, 1 failed after its
    // messages, 2 another value in halter.
    int32_t (*ganz)(Interpreter& ip, Term* node, int64_t& out, Halter& halter);
    // A condition of if or for decided in place: 0 or 1, or -1 where the
    // statement must evaluate it.
    int32_t (*bedingung)(Interpreter& ip, Term* node);
    // The value dropped (a statement, a loop step): true when done, false
    // with nothing done.
    bool (*verworfen)(Interpreter& ip, Term* node);
    // An operand of a join read in place; a printf result is formatted into
    // frei, which moves on behind it. False where it must be evaluated.
    bool (*stueck)(Interpreter& ip, Term* node, Stueck& s, char*& frei);
};
extern const Bindung bindung_generisch;

// Objects behind NLHANDLE, VEKOHANDLE and RDIRHANDLE derive from this, so the
// last sharer's release runs the right destructor.
struct Handle {
    virtual ~Handle() = default;
};

struct ScanElement {
    int32_t art = 0; // 0 literal text, 1 field read into a variable
    std::string text;
    int32_t var = -1;
    int32_t lokal = -1;
    int32_t laenge = -1;
    std::shared_ptr<unsigned char[]> klasse; // 256 entries, 1 = member
};

using BVektor = std::vector<unsigned char>;
using IVektor = std::vector<int64_t>;
using RVektor = std::vector<Bruch>;
using FVektor = std::vector<double>;
using SVektor = std::vector<std::string>;
using TermListe = std::vector<Term>;
using ScanMuster = std::vector<ScanElement>;

// Value and parse node at once. The one shared slot `obj` holds whatever
// the kind needs (cell, vector, list, handle, pattern); the kind tag says
// which, and the typed accessors read it. Numbers live inline, so a value
// never allocates for a number.
struct Term {
    uint32_t term_typ = NONE;
    uint32_t lokal = 0;
    int8_t zeichen = 0;
    uint8_t byte = 0;
    int64_t izahl = 0;
    Bruch rzahl;
    double fzahl = 0.0;
    std::string text;
    std::shared_ptr<void> obj;
    Term* larg = nullptr;
    Term* rarg = nullptr;
    OpHandler handler = nullptr;
    Auswerter auswerter = &wert_nach_art;
    const Bindung* bindung = &bindung_generisch;
    // A bound node naming a global variable: its slot (the table does not
    // move once the program is parsed).
    Var* global = nullptr;

    Term() = default;

    int64_t* izahlptr() const { return static_cast<int64_t*>(obj.get()); }
    std::string* textptr() const { return static_cast<std::string*>(obj.get()); }
    BVektor* bvector() const { return static_cast<BVektor*>(obj.get()); }
    IVektor* ivector() const { return static_cast<IVektor*>(obj.get()); }
    RVektor* rvector() const { return static_cast<RVektor*>(obj.get()); }
    FVektor* fvector() const { return static_cast<FVektor*>(obj.get()); }
    SVektor* svector() const { return static_cast<SVektor*>(obj.get()); }
    TermListe* termlist() const { return static_cast<TermListe*>(obj.get()); }
    ScanMuster* scanmuster() const { return static_cast<ScanMuster*>(obj.get()); }
    Handle* handle() const { return static_cast<Handle*>(obj.get()); }

    // Back to a fresh NONE value, keeping the text's capacity.
    void leeren();
};

// Room for one value, made only when a fast path falls back to a value
// record: the integer paths of calls and returns stay free of its setup.
class Halter {
public:
    Halter() {}
    ~Halter() {
        if (da) t.~Term();
    }
    Halter(const Halter&) = delete;
    Halter& operator=(const Halter&) = delete;
    explicit operator bool() const { return da; }
    Term& machen() {
        if (!da) {
            new (&t) Term();
            da = true;
        }
        return t;
    }
    Term& operator*() { return t; }
    Term* operator->() { return &t; }

private:
    bool da = false;
    union {
        Term t;
    };
};

// TAG, UHR and CPUZEIT are read through their clocks, never from the table.
inline bool ist_uhrvariable(const Term* t) {
    return t->lokal == 0 && t->izahl >= VD_TAG && t->izahl <= VD_CPUZEIT;
}

// A variable. `obj` is shared with every value read from it; `obj_typ` is
// the term kind of what obj holds (0 nothing), so a vector is recognised
// whatever the variable's own kind says.
struct Var {
    // The three small fields share one word, so a slot is 128 bytes and
    // indexing a frame or the table takes a shift, not a division.
    uint32_t typ = V_NONE;
    uint32_t obj_typ = NONE;
    uint8_t byte = 0;
    std::string name;
    std::string text;
    int64_t izahl = 0;
    Bruch rzahl;
    double fzahl = 0.0;
    std::shared_ptr<void> obj;

    // User-provided, so value-initialisation (frame slots are made per call)
    // sets the fields once instead of zero-filling the record first.
    Var() {}

    int64_t* izahlptr() const { return static_cast<int64_t*>(obj.get()); }
    std::string* textptr() const { return static_cast<std::string*>(obj.get()); }
    BVektor* bvector() const { return static_cast<BVektor*>(obj.get()); }
    IVektor* ivector() const { return static_cast<IVektor*>(obj.get()); }
    RVektor* rvector() const { return static_cast<RVektor*>(obj.get()); }
    FVektor* fvector() const { return static_cast<FVektor*>(obj.get()); }
    SVektor* svector() const { return static_cast<SVektor*>(obj.get()); }
    TermListe* termlist() const { return static_cast<TermListe*>(obj.get()); }
    Handle* handle() const { return static_cast<Handle*>(obj.get()); }

    bool hat_vektor() const { return obj && obj_typ >= BVECTOR && obj_typ <= SVECTOR; }
};

// Makes v a string vector. One it already is keeps its elements, so the
// words that fill it line by line reuse their storage.
SVektor& als_svektor(Var& v);

struct Token {
    uint32_t tok_typ = T_ENDE;
    int64_t izahl = 0;
    double fzahl = 0.0;
    std::string text;
    uint32_t lokal = 0;
    uint32_t rang = 0;
    std::shared_ptr<ScanMuster> scanmuster;
    OpHandler handler = nullptr;
};

struct Anw {
    uint32_t anw_typ = A_LEER;
    std::vector<Anw*> block;
    Anw* anw1 = nullptr;
    Anw* anw2 = nullptr;
    Term* init = nullptr;
    Term* term = nullptr;
    Term* schritt = nullptr;
};

struct FunctionDef {
    std::string name;
    uint32_t nparam = 0;
    std::vector<std::string> lokale;
    Anw* rumpf = nullptr;
    // The slots of a frame of a call with nparam arguments; set when the
    // program is bound.
    size_t rahmen_groesse = 0;
};

// One running call: slot 0 the return value, then the arguments, then the
// further locals.
using Frame = std::vector<Var>;

// The process-wide tables; they serve one run at a time and are emptied at
// the end of every run.
extern std::vector<Var> variablen;
extern std::vector<Anw> programm;

// Parse nodes and statements live here until the program is released; the
// trees point into these stores, which never move their elements.
struct Programmspeicher {
    std::deque<Term> terme;
    std::deque<Anw> anws;
    Term* neuer_term() { return &terme.emplace_back(); }
    Anw* neue_anw() { return &anws.emplace_back(); }
    // Runs at the end of every run, also while an exception unwinds: it
    // must not allocate, and an empty deque would (its first block).
    void freigeben() {
        terme.clear();
        anws.clear();
    }
};
extern Programmspeicher programmspeicher;

// Integer arithmetic that wraps around modulo 2^64, where no overflow
// message is due: the one meaning every way through the evaluator uses.
inline int64_t umlauf_plus(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t umlauf_negativ(int64_t a) {
    return static_cast<int64_t>(0 - static_cast<uint64_t>(a));
}

// Whether i names none of n elements (the index test of every reader and
// writer of an element).
inline bool ausserhalb(int64_t i, size_t n) {
    return i < 0 || static_cast<uint64_t>(i) >= n;
}

// Values as text: integers in decimal, fractions as z/n, floats as %g with six
// digits in the C locale, whatever locale the process runs under.
void text_anhaengen(std::string& out, int64_t v);
void text_anhaengen(std::string& out, Bruch b);
void text_anhaengen(std::string& out, double v);
