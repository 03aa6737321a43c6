// The values of the interpreter as every word sees them: the kind numbers
// that messages print, the value and parse node (Term), the variable (Var)
// and the ways between them. Vectors, lists, cells and handles are held by
// shared ownership, so no sharer can free them under another. The records
// of the program itself (tokens, statements, functions, frames, bindings)
// are the core's, in programm.h.
#pragma once

#include "osra/bruch.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class Lauf;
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

// Where a kind keeps its value, the same in a value and in a variable.
enum WertOrt : uint32_t {
    O_KEIN = 0,
    O_IZAHL,
    O_BOOL, // izahl, stored as 0 or 1 by an assignment
    O_RZAHL,
    O_FZAHL,
    O_BYTE,
    O_TEXT,
    O_OBJ,      // vectors, lists and handles, shared or handed on through obj
    O_IZAHLPTR, // obj, an integer cell that a read goes through
    O_TEXTPTR,  // obj, a text cell that a read goes through
};

// The one mapping between the kinds of values and of the variables that
// hold them: the pairs with where both keep the value, and the lookups made
// from them. A kind missing here (an operator node, a call, a pattern) no
// variable holds.
struct ArtPaar {
    uint32_t term_typ;
    uint32_t var_typ;
    WertOrt ort;
};
inline constexpr ArtPaar art_paare[] = {
    {IZAHL, V_IZAHL, O_IZAHL},
    {RZAHL, V_RZAHL, O_RZAHL},
    {FZAHL, V_FZAHL, O_FZAHL},
    {TEXT, V_TEXT, O_TEXT},
    {BYTE, V_BYTE, O_BYTE},
    {BOOL, V_BOOL, O_BOOL},
    {IZAHLPTR, V_IZAHLPTR, O_IZAHLPTR},
    {TEXTPTR, V_TEXTPTR, O_TEXTPTR},
    {TERMLIST, V_TERMLIST, O_OBJ},
    {NLHANDLE, V_NL, O_OBJ},
    {VEKOHANDLE, V_VEKO, O_OBJ},
    {RDIRHANDLE, V_RDIR, O_OBJ},
    {BVECTOR, V_BVECTOR, O_OBJ},
    {IVECTOR, V_IVECTOR, O_OBJ},
    {RVECTOR, V_RVECTOR, O_OBJ},
    {FVECTOR, V_FVECTOR, O_OBJ},
    {SVECTOR, V_SVECTOR, O_OBJ},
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
// O_KEIN for a term kind no variable holds.
constexpr uint32_t wert_ort(uint32_t term_typ) {
    for (const ArtPaar& p : art_paare)
        if (p.term_typ == term_typ) return p.ort;
    return O_KEIN;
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
inline constexpr auto var_art_von =
    art_tabellen::Tabelle<TERMLIST + 1, decltype(&var_art)>(&var_art);
inline constexpr auto term_art_von =
    art_tabellen::Tabelle<V_SVECTOR + 1, decltype(&term_art)>(&term_art);
// The evaluator steps through the vector kinds of both sides side by side.
static_assert(SVECTOR - BVECTOR == V_SVECTOR - V_BVECTOR);
static_assert(var_art(BVECTOR) == V_BVECTOR && var_art(SVECTOR) == V_SVECTOR);
static_assert(term_art(var_art(TERMLIST)) == TERMLIST &&
              term_art(var_art(RDIRHANDLE)) == RDIRHANDLE);
static_assert(var_art(OPERATION) == V_NONE && var_art(SCANMUSTER) == V_NONE &&
              var_art(CHAR) == V_NONE);
static_assert(var_art_von.art[TEXT] == V_TEXT && term_art_von.art[V_NL] == NLHANDLE);

// A set of term kinds, a bit each: the kinds a conversion lets through.
constexpr uint32_t arten() {
    return 0;
}
template <class... R> constexpr uint32_t arten(uint32_t term_typ, R... rest) {
    return (1u << term_typ) | arten(rest...);
}
// Every kind a variable holds.
constexpr uint32_t gehaltene_arten() {
    uint32_t menge = 0;
    for (const ArtPaar& p : art_paare) menge |= 1u << p.term_typ;
    return menge;
}
// Whether every kind of the set is one a variable holds.
constexpr bool nur_gehaltene(uint32_t menge) {
    for (uint32_t k = 0; k < 32; ++k)
        if ((menge >> k & 1u) && (k > TERMLIST || var_art(k) == V_NONE)) return false;
    return true;
}

// Every operator and builtin: the run as a word sees it (wort.h), left node,
// right node (unevaluated, may be absent) and the caller's result; 0 done, 1
// after its message. On entry result->izahl holds the subcode of the word's
// row in the word table (wortliste.h), which tells apart the words that share
// a handler (the kinds of "=", the functions of a family); a handler reads it
// before it writes its result.
using OpHandler = int32_t (*)(Lauf& ip, Term* larg, Term* rarg, Term* result);

// The evaluation bound to a node when the program is bound: the node into
// result, 0 done, 1 after its messages. wert is one call of it.
using Auswerter = int32_t (*)(Lauf& lauf, Term* node, Term* result);
// The evaluation by kind, of every node not bound (a value, a list item
// made at run time).
int32_t wert_nach_art(Lauf& lauf, Term* node, Term* result);

// The evaluations bound to a node beside its auswerter (programm.h); a
// node made outside the binder carries the generic ones.
struct Bindung;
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

// The value both records carry, and its typed readings. The one shared
// slot `obj` holds whatever the kind needs (cell, vector, list, handle,
// pattern); the record's kind tag says which, and the typed accessors read
// it. Numbers live inline, so a value never allocates for a number. `byte`
// comes last: the record's own small fields fill the padding behind it.
struct Wert {
    int64_t izahl = 0;
    Bruch rzahl;
    double fzahl = 0.0;
    std::string text;
    std::shared_ptr<void> obj;
    uint8_t byte = 0;

    int64_t* izahlptr() const { return static_cast<int64_t*>(obj.get()); }
    std::string* textptr() const { return static_cast<std::string*>(obj.get()); }
    BVektor* bvector() const { return static_cast<BVektor*>(obj.get()); }
    IVektor* ivector() const { return static_cast<IVektor*>(obj.get()); }
    RVektor* rvector() const { return static_cast<RVektor*>(obj.get()); }
    FVektor* fvector() const { return static_cast<FVektor*>(obj.get()); }
    SVektor* svector() const { return static_cast<SVektor*>(obj.get()); }
    TermListe* termlist() const { return static_cast<TermListe*>(obj.get()); }
    Handle* handle() const { return static_cast<Handle*>(obj.get()); }

protected:
    // Every field back to nothing, the text's capacity kept.
    void wert_leeren() {
        izahl = 0;
        rzahl = Bruch();
        fzahl = 0.0;
        text.clear();
        if (obj) obj.reset();
        byte = 0;
    }
};

// Value and parse node at once.
struct Term : Wert {
    int8_t zeichen = 0;
    // Kind and scope in one aligned word: "a global variable" is one test.
    alignas(8) uint32_t term_typ = NONE;
    uint32_t lokal = 0;
    Term* larg = nullptr;
    Term* rarg = nullptr;
    OpHandler handler = nullptr;
    Auswerter auswerter = &wert_nach_art;
    const Bindung* bindung = &bindung_generisch;
    // A bound node naming a global variable: its slot (the table does not
    // move once the program is parsed).
    Var* global = nullptr;

    Term() = default;

    ScanMuster* scanmuster() const { return static_cast<ScanMuster*>(obj.get()); }

    // Back to a fresh NONE value, keeping the text's capacity.
    void leeren();
};
// The record's own fields sit behind the value's byte, not after a padded end.
static_assert(sizeof(Term) <= 144);

// Room for one value, made only when a fast path falls back to a value
// record: the integer paths of calls and returns stay free of its setup.
class Halter {
public:
    Halter() {}
    // The test in line, the record's release out of it: the integer paths
    // that own a Halter never make one.
    ~Halter() {
        if (da) abbauen();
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
    [[gnu::noinline]] void abbauen() { t.~Term(); }
    bool da = false;
    union {
        Term t;
    };
};

// TAG, UHR and CPUZEIT are read through their clocks, never from the table.
inline bool ist_uhrvariable(const Term* t) {
    return t->lokal == 0 && t->izahl >= VD_TAG && t->izahl <= VD_CPUZEIT;
}

struct Var;
struct Ablage;
template <const Ablage& a> inline bool in_variable(Var& v, Term& t);

constexpr bool ist_vektor(uint32_t var_typ) {
    return var_typ >= V_BVECTOR && var_typ <= V_SVECTOR;
}
// The kinds whose value a variable keeps in obj without being a vector:
// cells, lists and handles.
constexpr uint32_t obj_arten_ohne_vektor() {
    uint32_t menge = 0;
    for (const ArtPaar& p : art_paare)
        if (p.ort >= O_OBJ && !ist_vektor(p.var_typ)) menge |= 1u << p.var_typ;
    return menge;
}

// A variable's kind: read as a number anywhere, set only by Var's members
// and the ways into a variable, which keep it and obj in step.
class VarArt {
public:
    constexpr operator uint32_t() const { return art; }

private:
    friend struct Var;
    template <const Ablage& a> friend bool in_variable(Var& v, Term& t);
    constexpr void setzen(uint32_t neu) { art = neu; }
    uint32_t art = V_NONE;
};

// The name of a variable, a function or a local, as the parse's tables hold
// it. Every comparison with one counts in `vergleiche` (of the thread, as the
// run has one of its own), which the parse adds to its steps: a walk over a
// table where its index would do costs a comparison for each name it passes,
// and so shows in the parse's cost as the square of the names.
class Name {
public:
    Name() = default;
    Name(std::string t) : t(std::move(t)) {}
    Name(const char* t) : t(t) {}
    const std::string& text() const { return t; }

    friend bool operator==(const Name& a, const std::string& b) {
        ++vergleiche;
        return a.t == b;
    }
    friend bool operator==(const Name& a, const char* b) {
        ++vergleiche;
        return a.t == b;
    }
    friend bool operator==(const Name& a, const Name& b) { return a == b.t; }
    friend bool operator==(const std::string& a, const Name& b) { return b == a; }
    friend bool operator!=(const Name& a, const std::string& b) { return !(a == b); }
    friend bool operator!=(const Name& a, const char* b) { return !(a == b); }
    friend bool operator!=(const Name& a, const Name& b) { return !(a == b); }
    friend bool operator!=(const std::string& a, const Name& b) { return !(b == a); }
    friend std::ostream& operator<<(std::ostream& o, const Name& n) { return o << n.t; }

    static inline thread_local uint64_t vergleiche = 0;

private:
    std::string t;
};

// A variable. `obj` is shared with every value read from it. Under a kind
// held through obj it is that kind's vector, list, cell or handle; under a
// kind held in a field of its own (a number, a text) it is either empty or
// the vector the variable held before a word gave it that kind: a vector
// is let go by delete alone, and until then "=" refuses the variable.
struct Var : Wert {
    // Aligned as a term's kind and scope are.
    alignas(8) VarArt typ;
    Name name;

    // User-provided, so value-initialisation (frame slots are made per call)
    // sets the fields once instead of zero-filling the record first.
    Var() {}

    // Whether the variable holds a vector, as its value or kept under
    // another kind.
    bool hat_vektor() const { return obj && !(obj_arten_ohne_vektor() >> typ & 1u); }

    // The variable's vector of one kind; null unless it holds one of that
    // kind as its value.
    BVektor* gehaltener_bvektor() const { return typ == V_BVECTOR ? bvector() : nullptr; }
    IVektor* gehaltener_ivektor() const { return typ == V_IVECTOR ? ivector() : nullptr; }
    RVektor* gehaltener_rvektor() const { return typ == V_RVECTOR ? rvector() : nullptr; }
    FVektor* gehaltener_fvektor() const { return typ == V_FVECTOR ? fvector() : nullptr; }
    SVektor* gehaltener_svektor() const { return typ == V_SVECTOR ? svector() : nullptr; }
    // The handle of a handle kind (V_NL, V_VEKO, V_RDIR); null under any other.
    Handle* gehaltener_handle(uint32_t handle_art) const {
        return typ == handle_art ? handle() : nullptr;
    }

    // The variable a text; its text stays as it is, for the caller to set.
    std::string& als_text() {
        feldart(V_TEXT);
        return text;
    }
    void als_zahl(int64_t n) {
        feldart(V_IZAHL);
        izahl = n;
    }
    // A frame slot made new holds no obj (slot_leeren lets it go): a call's
    // integer argument or return value goes in without a look at obj.
    void neu_als_zahl(int64_t n) {
        typ.setzen(V_IZAHL);
        izahl = n;
    }
    void als_gleit(double f) {
        feldart(V_FZAHL);
        fzahl = f;
    }
    // The variable holds the vector v, of v's kind.
    template <class V> V& vektor_setzen(std::shared_ptr<V> v);
    // The variable holds the pedigree h.
    void als_veko(std::shared_ptr<Handle> h) {
        obj = std::move(h);
        typ.setzen(V_VEKO);
    }
    // delete: only this variable's share goes, so a vector, reader or reload
    // file that another variable still holds stays alive for it.
    void loeschen() {
        obj.reset();
        typ.setzen(V_NONE);
    }

    // A new variable, the text's capacity kept (a frame slot between calls).
    void leeren() {
        typ.setzen(V_NONE);
        wert_leeren();
    }
    // A frame slot after its call: most held a number only, and then only
    // the kind and the integer are set back. A slot with a text or an obj is
    // made new, so no call sees what an earlier one left. A number of
    // another kind may stay behind in its field, as it does when a variable
    // is given an integer: it is read only under its own kind.
    void slot_leeren() {
        if (obj || !text.empty()) {
            leeren();
            return;
        }
        typ.setzen(V_NONE);
        izahl = 0;
    }

private:
    template <const Ablage& a> friend bool in_variable(Var& v, Term& t);
    // A kind held in a field of its own: a cell, list or handle in obj is
    // let go with its kind, a vector stays for the guard. Out of line: the
    // slots that calls and loops give a number hold no obj.
    void feldart(uint32_t neu) {
        if (__builtin_expect(static_cast<bool>(obj), 0)) fremdes_obj_lassen();
        typ.setzen(neu);
    }
    void fremdes_obj_lassen();
};
// The variable kind of a vector type; V_NONE for any other type.
template <class V> constexpr uint32_t vektor_var_art() {
    if constexpr (std::is_same_v<V, BVektor>)
        return V_BVECTOR;
    else if constexpr (std::is_same_v<V, IVektor>)
        return V_IVECTOR;
    else if constexpr (std::is_same_v<V, RVektor>)
        return V_RVECTOR;
    else if constexpr (std::is_same_v<V, FVektor>)
        return V_FVECTOR;
    else if constexpr (std::is_same_v<V, SVektor>)
        return V_SVECTOR;
    else
        return V_NONE;
}
template <class V> V& Var::vektor_setzen(std::shared_ptr<V> v) {
    static_assert(ist_vektor(vektor_var_art<V>()), "a vector of one of the five kinds");
    V& r = *v;
    obj = std::move(v);
    typ.setzen(vektor_var_art<V>());
    return r;
}
// A slot is 128 bytes, so indexing a frame or the table takes a shift, not
// a division.
static_assert(sizeof(Var) == 128);

// A way from a value into a variable: the term kinds it takes, whether it
// stores a truth value as 0 or 1, and whether a kind held through obj needs
// one there. The value's text and obj are handed over, not copied.
struct Ablage {
    uint32_t arten;
    bool bool_normieren;
    bool obj_pflicht;
};
// A way from a variable into a value: the term kinds it gives (a cell is
// read through), whether the variable lends its text and obj (copied and
// shared) or hands them over, and whether a truth value reads as an integer.
struct Lesart {
    uint32_t arten;
    bool leihen;
    bool bool_als_izahl;
};

// The plain assignment takes every kind a variable holds.
inline constexpr Ablage ablage_zuweisung{gehaltene_arten(), true, true};
// A call argument: numbers, texts, vectors and lists, no cell or handle.
inline constexpr Ablage ablage_argument{arten(IZAHL, RZAHL, FZAHL, TEXT, BYTE, BOOL, TERMLIST,
                                              BVECTOR, IVECTOR, RVECTOR, FVECTOR, SVECTOR),
                                        false, false};
// A return value: numbers, texts, float vectors and lists.
inline constexpr Ablage ablage_rueckgabe{
    arten(IZAHL, RZAHL, FZAHL, TEXT, BYTE, BOOL, TERMLIST, FVECTOR), false, false};
// A variable read: every kind, a truth value as an integer.
inline constexpr Lesart lesart_variable{gehaltene_arten(), true, true};
// The return slot of a call that has ended: what it holds is handed on.
inline constexpr Lesart lesart_rueckgabe{arten(IZAHL, RZAHL, FZAHL, TEXT, BYTE, BOOL, TERMLIST,
                                               BVECTOR, IVECTOR, RVECTOR, FVECTOR, SVECTOR),
                                         false, false};
static_assert(nur_gehaltene(ablage_argument.arten) && nur_gehaltene(ablage_rueckgabe.arten) &&
              nur_gehaltene(lesart_rueckgabe.arten));

// The kind of pair i on the value's side or on the variable's.
template <bool var_seite> constexpr uint32_t paar_art(size_t i) {
    return var_seite ? art_paare[i].var_typ : art_paare[i].term_typ;
}
// Calls f with the index (an integral_constant) of the pair whose kind, on
// the value's side or on the variable's, is art; false where no pair has it.
// A switch, so that every way compiles to one jump by kind with its steps
// fixed (in place: these are the hottest steps of calls, reads and
// assignments), and a second pair of one kind does not compile.
template <bool var_seite, class F> [[gnu::always_inline]] inline bool je_paar(uint32_t art, F&& f) {
    static_assert(std::size(art_paare) == 17, "one case below per pair");
    switch (art) {
    case paar_art<var_seite>(0):
        return f(std::integral_constant<size_t, 0>());
    case paar_art<var_seite>(1):
        return f(std::integral_constant<size_t, 1>());
    case paar_art<var_seite>(2):
        return f(std::integral_constant<size_t, 2>());
    case paar_art<var_seite>(3):
        return f(std::integral_constant<size_t, 3>());
    case paar_art<var_seite>(4):
        return f(std::integral_constant<size_t, 4>());
    case paar_art<var_seite>(5):
        return f(std::integral_constant<size_t, 5>());
    case paar_art<var_seite>(6):
        return f(std::integral_constant<size_t, 6>());
    case paar_art<var_seite>(7):
        return f(std::integral_constant<size_t, 7>());
    case paar_art<var_seite>(8):
        return f(std::integral_constant<size_t, 8>());
    case paar_art<var_seite>(9):
        return f(std::integral_constant<size_t, 9>());
    case paar_art<var_seite>(10):
        return f(std::integral_constant<size_t, 10>());
    case paar_art<var_seite>(11):
        return f(std::integral_constant<size_t, 11>());
    case paar_art<var_seite>(12):
        return f(std::integral_constant<size_t, 12>());
    case paar_art<var_seite>(13):
        return f(std::integral_constant<size_t, 13>());
    case paar_art<var_seite>(14):
        return f(std::integral_constant<size_t, 14>());
    case paar_art<var_seite>(15):
        return f(std::integral_constant<size_t, 15>());
    case paar_art<var_seite>(16):
        return f(std::integral_constant<size_t, 16>());
    default:
        return false;
    }
}

// The field of one place from one record into another: handed over
// (moved) or lent (copied, shared).
template <uint32_t ort, bool uebergeben>
[[gnu::always_inline]] inline void feld_setzen(Wert& ziel, Wert& quelle) {
    if constexpr (ort == O_IZAHL || ort == O_BOOL) {
        ziel.izahl = quelle.izahl;
    } else if constexpr (ort == O_RZAHL) {
        ziel.rzahl = quelle.rzahl;
    } else if constexpr (ort == O_FZAHL) {
        ziel.fzahl = quelle.fzahl;
    } else if constexpr (ort == O_BYTE) {
        ziel.byte = quelle.byte;
    } else if constexpr (ort == O_TEXT) {
        if constexpr (uebergeben)
            ziel.text = std::move(quelle.text);
        else
            ziel.text = quelle.text;
    } else if constexpr (uebergeben) {
        ziel.obj = std::move(quelle.obj);
    } else {
        ziel.obj = quelle.obj;
    }
}

// The value t into the variable v by the way a; false for a kind a refuses
// (v is then untouched). Number fields of other kinds keep what they held.
template <const Ablage& a> [[gnu::always_inline]] inline bool in_variable(Var& v, Term& t) {
    return je_paar<false>(
        t.term_typ, [&](auto i) __attribute__((always_inline)) {
            constexpr ArtPaar p = art_paare[decltype(i)::value];
            if constexpr (!(a.arten >> p.term_typ & 1u)) {
                return false;
            } else {
                if constexpr (p.ort >= O_OBJ) {
                    if (a.obj_pflicht && !t.obj) return false;
                    v.typ.setzen(p.var_typ);
                } else {
                    v.feldart(p.var_typ);
                }
                if constexpr (p.ort == O_BOOL && a.bool_normieren)
                    v.izahl = t.izahl != 0;
                else
                    feld_setzen<p.ort, true>(v, t);
                return true;
            }
        });
}

// The variable v into the value t by the way l; false for a kind l refuses
// or a cell that is not there (t is then untouched). Only the fields of the
// kind given are written.
template <const Lesart& l> [[gnu::always_inline]] inline bool als_wert(Term& t, Var& v) {
    return je_paar<true>(
        v.typ, [&](auto i) __attribute__((always_inline)) {
            constexpr ArtPaar p = art_paare[decltype(i)::value];
            if constexpr (!(l.arten >> p.term_typ & 1u)) {
                return false;
            } else if constexpr (p.ort == O_IZAHLPTR) {
                if (!v.obj) return false;
                t.term_typ = IZAHL;
                t.izahl = *v.izahlptr();
                return true;
            } else if constexpr (p.ort == O_TEXTPTR) {
                if (!v.obj) return false;
                t.term_typ = TEXT;
                t.text = *v.textptr();
                return true;
            } else {
                t.term_typ = p.ort == O_BOOL && l.bool_als_izahl ? IZAHL : p.term_typ;
                feld_setzen<p.ort, !l.leihen>(t, v);
                return true;
            }
        });
}

// Makes v a string vector. One it already is keeps its elements, so the
// words that fill it line by line reuse their storage.
SVektor& neuer_svektor(Var& v);
inline SVektor& als_svektor(Var& v) {
    if (SVektor* sv = v.gehaltener_svektor()) return *sv;
    return neuer_svektor(v);
}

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
// The decimal digits of v, in puffer (a join's piece written without a text).
std::string_view dezimal(int64_t v, char (&puffer)[24]);
void text_anhaengen(std::string& out, Bruch b);
void text_anhaengen(std::string& out, double v);
