// The Ostrivo interpreter: one object per run. `run` parses the program whole,
// runs prolog, the main statements once per input line or record, and epilog.
// Every operator and builtin is a handler in its group file (namespace
// wort) that takes the run as a word sees it (wort.h); the word table binds
// it. Only the core of the interpreter, and the tests of its inside, include
// this header; whoever only runs a program includes ausfuehren.h.
#pragma once

#include "osra/programm.h"
#include "osra/wort.h"
#include "meldung.h"
#include "parameter.h"

#include <cstdio>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class BlockAusgabe;

class Interpreter : public Lauf {
    // The functions of the word interface that need the inside.
    friend class Lauf;

public:
    Interpreter();
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // The module entry: 0, the exit code of a top-level return, or 1.
    int run(Parameter& p);

    // --- state of the run
    // Frames of the running calls, kept for reuse: [0, frame_belegt) are in
    // use (the newest may still be filling with arguments); akt_rahmen is the
    // frame of the innermost running call, null at top level.
    std::vector<std::unique_ptr<Frame>> frames;
    size_t frame_belegt = 0;
    Frame* akt_rahmen = nullptr;
    std::vector<FunctionDef> funktionen;
    // The first function of a name, -1 for none.
    int64_t funktion_suchen(const std::string& name) {
        return funktionen_index.suchen(
            name, funktionen.size(),
            [this](size_t i) -> const std::string& { return funktionen[i].name.text(); },
            parse_schritte);
    }
    // The first global of a name, -1 for none. Each run (and each
    // interpreter) takes the table in anew.
    int64_t globale_suchen(const std::string& name) {
        return globale_index.suchen(
            name, variablen.size(),
            [](size_t i) -> const std::string& { return variablen[i].name.text(); },
            parse_schritte);
    }
    int32_t akt_funktion = -1;
    int32_t exit_code = 0;
    int32_t recsize = 0;
    std::string arg_texte[10];
    FILE* ein = nullptr;
    FILE* aus = nullptr;
    std::istream* ein_stream = nullptr;
    std::ostream* aus_stream = nullptr;
    Anw* prolog_anw = nullptr;
    Anw* epilog_anw = nullptr;
    Parameter* parameter = nullptr;
    static void ausgabe_scheitert(void* ip);
    void senke_oeffnen(FILE* datei, std::ostream* strom, size_t groesste);
    // Outputs opened with their old bytes, emptied before the first byte
    // written there (vor_erstem_byte) or after the run (ausgaben_leeren).
    std::vector<FILE*> ungeleert;
    static bool vor_erstem_byte(void* ip, FILE* datei);
    bool ausgaben_leeren();
    // The test seam of Ausfuehrung, called by lesen_oeffnen.
    void (*beim_oeffnen)(const std::string& name) = nullptr;
    // The fast paths bound to nodes of known shape; false binds every node
    // to its generic handler. The tests run both ways and compare the bytes.
    bool schnellwege = true;

    // --- scanner
    int32_t get_tok(const char*& cursor, Token& token);
    int32_t scan_number(const char*& cursor, Token& token);
    int32_t scan_text(const char*& cursor, std::string& text);

    // --- parser
    int32_t get_anw(const char*& cursor, Anw& anw);
    int32_t scan_term(const char*& cursor, Term& term, uint32_t& ende);
    int32_t get_term(Term& term, std::vector<Token>& tokens, int64_t from, int64_t to);
    int32_t find_split(std::vector<Token>& tokens, int64_t from, int64_t to, int64_t& split);
    int32_t get_termlist(Term& term, std::vector<Token>& tokens, int64_t from, int64_t to);
    // The closer of the opener at i inside [i, to): 0 with match set, 1
    // after the message (1053 unless the count itself failed).
    int32_t klammer_bis(std::vector<Token>& tokens, int64_t i, int64_t to, int64_t& match);
    // The bracket partners (below) when they belong to tokens, else null.
    const int64_t* partner_von(const std::vector<Token>& tokens) const {
        return klammer_liste == &tokens && klammer_partner.size() == tokens.size()
                   ? klammer_partner.data()
                   : nullptr;
    }
    // What scan_term knows of its token list in advance, so that a level of
    // a term looks up where it splits instead of walking its range. Indices
    // are positions in the list; -1 is none.
    struct Termlage {
        // The first token at or after i that is no operator (the size for
        // none), the last at or before i (-1).
        std::vector<int32_t> nach_ops, vor_ops;
        // For an operator, the last assignment operator of its run of
        // operators up to it.
        std::vector<int32_t> zuweisung;
        // Openers still open before token i (i up to the size), and the
        // closer of the innermost of them (the size for none): a range
        // [a, b) holds every pair it touches when both tell so.
        std::vector<int32_t> offen, umschliessend;
        // Per rank of a split operator, the last split candidate of that
        // rank before token i on i's own level of brackets. In a list
        // counted (below) instead per gap p: the last candidate before p
        // whose gap has both depths of p.
        static constexpr int32_t raenge = 8;
        std::vector<int32_t> kandidat[raenge];
        // False when the list is not nested bracket by bracket or too long:
        // every range is then walked through.
        bool ganz = false;
        // A list not nested bracket by bracket is counted, each kind on its
        // own, and what a count from any gap finds is kept (gezaehlt), per
        // gap p (0 before the first token, the size after the last): the
        // depths of both kinds at p; the next gap with both depths of p
        // (-1); the first token at or after p after which a depth is below
        // that at p (the size for none); the last gap before p with the
        // square depth of p (-1).
        std::vector<int32_t> rund, eckig, gleich_nach, abfall, eckig_vor;
        bool gezaehlt = false;
    };
    const Termlage* lage_von(const std::vector<Token>& tokens) const {
        return klammer_liste == &tokens && lage.nach_ops.size() == tokens.size() ? &lage : nullptr;
    }

    // --- evaluator
    int32_t work_anw(Anw* anw, uint32_t& brk, uint32_t& cont, uint32_t& ret);
    // An expression statement: "+=", "++" on an integer variable and the
    // like done in place without a value of their own (ganz_lesen.h), any
    // other evaluated. It never breaks, continues or returns.
    inline int32_t ausdruck_anw(Anw* anw);
    int32_t ausdruck_werten(Term* t);
    // The generic evaluations that the binder puts on nodes: an operator or
    // a word through its handler, a call, a variable, a literal.
    static int32_t wert_operation(Lauf& lauf, Term* node, Term* result);
    static int32_t wert_aufruf(Lauf& lauf, Term* node, Term* result);
    // Whether an operation node lacks an operand its word needs or has one
    // it refuses (the shape in the word table); the binder then puts
    // wert_formfehler, the word's message, on it in place of the handler.
    static bool form_verfehlt(const Term* node);
    static int32_t wert_formfehler(Lauf& lauf, Term* node, Term* result);
    // Whether a call needs none of the checks before its body: its function
    // exists, has a body and takes as many parameters as the call gives.
    bool aufruf_fest(const Term* node) const;
    // Such a call whose value is wanted as an integer: an integer returned
    // goes to out (0) without a value record, any other value into halter
    // (2). Any other call can only be refused and takes the generic way.
    static int32_t aufruf_fest_ganz(Interpreter& ip, Term* node, int64_t& out, Halter& halter);
    static int32_t wert_var(Lauf& lauf, Term* node, Term* result);
    // The guard of the machine stack: what runs below the frame basis of
    // the calling thread may take budget bytes. The run sets it in its
    // first frame; a test that parses a program without a run, in its own.
    void stapel_ab(const char* basis, size_t budget) {
        stapel_basis = basis;
        stapel_budget = static_cast<ptrdiff_t>(budget);
    }
    // False after a message when the machine stack is nearly used up; in
    // line, since every operation evaluated asks.
    bool stapel_ok() {
        const char* hier = static_cast<const char*>(__builtin_frame_address(0));
        return !stapel_basis || stapel_basis - hier < stapel_budget || stapel_erschoepft();
    }
    [[gnu::cold, gnu::noinline]] bool stapel_erschoepft();

    // --- fast paths (schnellwege.cpp)
    // Binds an evaluation to every node of the parsed trees (the fast ones
    // where the node's shape allows, all generic without schnellwege) and
    // prepares the literal printf formats.
    void binden();
    // What a fast path answers when the node must take its generic
    // evaluation (it has then done nothing).
    static constexpr int32_t GENERISCH = -1;
    // The text a literal, a text variable or a vector element holds, in
    // place; null for anything else (then the handler decides).
    const std::string* text_direkt(Term* t);
    // "v = a + b + ...", at most max_glieder links, joined into one value:
    // the generic meaning of the join assigned, which the assignment hands on.
    int32_t kette(Term* ziel, Term* rarg, Term* result);
    static constexpr size_t max_glieder = 8;
    // The links of such a join, 0 for another shape or a longer join.
    static size_t kette_laenge(const Term* rarg);
    // The join of kette when every operand is read in place; else GENERISCH.
    [[gnu::noinline]] int32_t kette_direkt(Term* ziel, Term* blatt, Term** glieder, size_t k,
                                           Term* result);
    int32_t zuweisung_speichern(Term* larg, Term& v, int64_t subcode, Term* result);

    // The pieces of a join written to "$" as one text.
    void schreibe_stuecke(const Stueck* st, size_t n);

private:
    // A call into result.
    int32_t aufruf_in(Term* node, Term* result);
    // The one way of a call, aufruf_in's and aufruf_fest_ganz's: ablage puts
    // the returned value of slot 0 where the caller wants it; fest skips the
    // checks the binder has made.
    template <bool fest, class Ablage> int32_t aufruf(Term* node, Ablage ablage);
    int32_t argumente_fuellen(TermListe* args, size_t n, Frame& fr);
    // The returned value of slot 0 into result.
    int32_t rueckgabe(Var& slot0, Term* result);
    int32_t rueckgabe_ganz(Var& slot0, int64_t& out, Halter& halter);
    int32_t wert_variable(Term* node, Term* result);
    int32_t anw_return(Anw* anw, uint32_t& brk, uint32_t& ret, bool im_block);
    // The rest of a return once its value was not an integer (st 2, the
    // value in h) or failed (st 1).
    [[gnu::noinline]] int32_t rueckgabe_ablegen(int32_t st, Halter& h, uint32_t& brk, uint32_t& ret,
                                                bool im_block);
    int32_t block_ausfuehren(Anw* anw, uint32_t& brk, uint32_t& cont, uint32_t& ret);
    // A function's body; most are a block, run without the statement switch.
    int32_t rumpf_ausfuehren(Anw* rumpf);
    // The two above in line, for the call that runs most bodies.
    int32_t block_lauf(Anw* anw, uint32_t& brk, uint32_t& cont, uint32_t& ret);
    // An if, in line on the statement's way and the block's.
    int32_t if_lauf(Anw* anw, uint32_t& brk, uint32_t& cont, uint32_t& ret);
    // An if's condition that no bound way decided, evaluated (a character or
    // a byte as its code): 0 or 1, -1 after the message.
    [[gnu::noinline]] int32_t bedingung_werten(Term* t);
    // The line an if adds after the branch its condition chose (dann: the
    // first) failed, on the statement's way and on the block's alike.
    [[gnu::cold]] int32_t zweig_fehler(bool dann);
    int32_t rumpf_lauf(Anw* rumpf);
    // Appends v as text by the rules of "$" (fuer_protokoll false) or "$$";
    // 0, 1 for a value kind that cannot be written, 2 for a list item
    // (kind in fehl_typ; the items before it are in out).
    int32_t rendere(Term& v, std::string& out, bool fuer_protokoll, uint32_t& fehl_typ);
    int32_t ausgabe(Term& v);
    bool ausgabe_stueck(const char* daten, size_t n);
    int32_t protokoll_ausgabe(Term& v);
    int32_t pos_zuweisung(Term& v);
    int32_t element_zuweisung(Term* larg, Term& v, int64_t subcode);
    int32_t function_anw(const char*& cursor);
    int32_t include_anw(const char*& cursor);
    int32_t term_modus();
    void aufraeumen();
    // run on the stack of its own, lauf_stapel bytes: laufen keeps the
    // outputs' old bytes until the end, lauf_ganz is the run itself.
    int laufen(Parameter& p);
    int lauf_ganz(Parameter& p);
    static constexpr size_t lauf_stapel = size_t(64) << 20;

    int32_t pflicht_anw(const char*& cursor, Anw& anw);
    int32_t scanf_muster(const char*& cursor, std::vector<Token>& tokens);
    // The partner of every bracket of the token list scan_term collected
    // last, -1 for an opener without closer; empty when the list is not
    // nested bracket by bracket, and then every range is counted through.
    // Without it each level of a nested term counted the whole rest again.
    std::vector<int64_t> klammer_partner;
    const std::vector<Token>* klammer_liste = nullptr;

    // Where "$" writes: the output file or stream in large blocks; made when
    // the output is known (again after AUS) and checked before the summary.
    std::unique_ptr<BlockAusgabe> senke;
    int32_t senke_abschliessen();
    int32_t dateien_umstellen(Parameter& p);

    std::string ausgabe_puffer; // reused for every "$" assignment
    // Values of the joins in flight, kept with their text capacity; a join
    // inside a join takes the terms above the outer one's.
    std::vector<std::unique_ptr<Term>> halde;
    size_t halde_belegt = 0;
    std::string zeilen_puffer; // the next line, read beside "&"
    std::string zeile_neu;
    const char* stapel_basis = nullptr;
    ptrdiff_t stapel_budget = 0;
    int32_t parse_tiefe = 0;           // > 0 while a sub-statement is parsed
    int32_t block_tiefe = 0;           // > 0 inside "{" ... "}"
    int32_t include_tiefe = 0;         // nesting of include files
    const char* ende_anfang = nullptr; // where the token that ended the last term began
    // Where the innermost block of a failing statement began quoting the
    // text (936), null while none did.
    const char* zitat_bis = nullptr;
    // The parse's own tables last, apart from what every line of the run
    // touches. The term layout is built beside the bracket partners, so
    // that each level of a term costs a few looks and not a walk over its
    // range: a prefix chain, a long sum and a postfix run would otherwise
    // cost the square of their length.
    Termlage lage;
    Namensindex funktionen_index;
    Namensindex globale_index;

public:
    // False walks every range of a term through, counting its brackets:
    // the reference that the look-ups of the term layout are tested against.
    bool nachschlagen = true;
    // Tokens looked at, ranges split, names looked up and compared while the
    // program is parsed: the measure of its cost that grows with the text
    // alone.
    uint64_t parse_schritte = 0;
};

// The whole run behind a Lauf, for core code handed one (a bound evaluation,
// an interface function that needs the inside). Every Lauf is the first and
// only base of an Interpreter, so the cast costs nothing.
inline Interpreter& als_interpreter(Lauf& lauf) {
    return static_cast<Interpreter&>(lauf);
}
