// The records of the program as the core parses, binds and runs it: tokens,
// statements, user functions, call frames, the evaluations bound to a node,
// and the process-wide tables that hold them. Only the core includes this:
// a field added here recompiles no word.
#pragma once

#include "osra/werte.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

class Interpreter;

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

// The first position of each name in a list that only grows, or is emptied
// and begins again: a look costs the same however many names the program
// has. Entries appended since the last look are taken in at the next one.
class Namensindex {
public:
    // The first position of name among the n entries, name_an(i) being the
    // name at i; -1 for none. Adds to schritte one for the look and one for
    // each entry taken in. A list shorter than what was taken in, or a found
    // position that now holds another name, was emptied without leeren: it
    // is taken in anew. A list refilled behind the index's back to its old
    // length is not seen, so whoever empties the list empties the index too.
    template <class NameAn>
    int64_t suchen(const std::string& name, size_t n, NameAn name_an, uint64_t& schritte) {
        if (n < gesehen) leeren();
        ++schritte;
        for (; gesehen < n; ++gesehen, ++schritte) erste.emplace(name_an(gesehen), gesehen);
        const auto it = erste.find(name);
        if (it == erste.end()) return -1;
        if (it->second >= n || name_an(it->second) != name) {
            leeren();
            return suchen(name, n, name_an, schritte);
        }
        return static_cast<int64_t>(it->second);
    }
    void leeren() {
        erste.clear();
        gesehen = 0;
    }

private:
    std::unordered_map<std::string, size_t> erste;
    size_t gesehen = 0;
};

struct FunctionDef {
    Name name;
    uint32_t nparam = 0;
    std::vector<Name> lokale;
    int64_t lokal_suchen(const std::string& n, uint64_t& schritte) {
        return lokale_index.suchen(
            n, lokale.size(), [this](size_t i) -> const std::string& { return lokale[i].text(); },
            schritte);
    }
    Anw* rumpf = nullptr;
    // The slots of a frame of a call with nparam arguments; set when the
    // program is bound.
    size_t rahmen_groesse = 0;
    // Emptied with lokale when a definition begins the list again; last,
    // as only the parse reads it.
    Namensindex lokale_index;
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
