// What a word sees of the run ("src/osra"): its operands and their reads, the
// predefined variables, the coercions and number helpers, the text order, the
// protocol, the step count, the memory rule (speicherwache.h), the clock
// flag, the input, the output.
// A word group file includes this header, never interpreter.h or programm.h:
// the scanner, the parser, the binder, the program records, the frames and
// the call machinery stay behind it, so a change there recompiles no word.
#pragma once

#include "eigene_datei.h"
#include "quelle.h"
#include "osra/werte.h"
#include "meldung.h"
#include "platform/dateisystem.h"
#include "speicherwache.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// --- a word's result, always through one of these, so that no handler
// writes a kind by hand. A setter of a kind writes the kind and the field it
// is read from, in line, and nothing else: a result costs its two stores,
// and a handler that needs a fresh value empties the result itself first.
// The two below stand for the words that have no field to hand over.

// A word with no value of its own (a file written, a variable deleted, a
// melody played): the integer 0 in a fresh result.
inline void ergebnis_null(Term* t) {
    t->leeren();
    t->term_typ = IZAHL;
}
// The kind alone, for a value the word builds in the result's own field (a
// text appended to, a fraction computed into rzahl) or writes only once
// its work has succeeded.
inline void ergebnis_an_ort(Term* t, uint32_t art) {
    t->term_typ = art;
}
// IZAHL, or a kind held in izahl like it (a copy of a node of that kind).
inline void ergebnis_izahl(Term* t, int64_t v, uint32_t art = IZAHL) {
    t->term_typ = art;
    t->izahl = v;
}
// A truth value, 0 or 1 as the caller has it.
inline void ergebnis_bool(Term* t, int64_t w) {
    t->term_typ = BOOL;
    t->izahl = w;
}
inline void ergebnis_rzahl(Term* t, Bruch r) {
    t->term_typ = RZAHL;
    t->rzahl = r;
}
inline void ergebnis_fzahl(Term* t, double v) {
    t->term_typ = FZAHL;
    t->fzahl = v;
}
inline void ergebnis_byte(Term* t, uint8_t b) {
    t->term_typ = BYTE;
    t->byte = b;
}
// CHAR, the element of a byte vector.
inline void ergebnis_zeichen(Term* t, int8_t z) {
    t->term_typ = CHAR;
    t->zeichen = z;
}
// A text copied into the result's own buffer, which keeps its capacity...
inline void ergebnis_text(Term* t, const std::string& s) {
    t->term_typ = TEXT;
    t->text = s;
}
inline void ergebnis_text(Term* t, const char* s) {
    t->term_typ = TEXT;
    t->text = s;
}
inline void ergebnis_text(Term* t, std::string_view s) {
    t->term_typ = TEXT;
    t->text.assign(s.data(), s.size());
}
// ... or one the caller built, handed over without a copy.
inline void ergebnis_text(Term* t, std::string&& s) {
    t->term_typ = TEXT;
    t->text = std::move(s);
}
// The caller's text and the result's trade buffers: the caller keeps the old
// one for its next text.
inline void ergebnis_text_tauschen(Term* t, std::string& s) {
    t->term_typ = TEXT;
    t->text.swap(s);
}
// A kind held through obj (a vector, list, cell or handle): the pointer is
// copied or moved in as the caller passes it, so a move costs no count.
template <class Zeiger> inline void ergebnis_obj(Term* t, uint32_t art, Zeiger&& p) {
    t->term_typ = art;
    t->obj = std::forward<Zeiger>(p);
}

// The run as a word sees it. Every one is the base of an Interpreter (no one
// else may make one), so core code handed a Lauf reaches the whole run with
// als_interpreter; its functions that need the inside are defined in the core
// files.
class Lauf {
public:
    Lauf(const Lauf&) = delete;
    Lauf& operator=(const Lauf&) = delete;

    // --- operands
    // The node into result by the evaluation bound on it: one indirect call,
    // the hottest of the run.
    int32_t wert(Term* node, Term* result) {
        if (!node) {
            result->leeren();
            return 0;
        }
        return node->auswerter(*this, node, result);
    }
    // The variable a VARIABLE node (or index/lokal pair) names; null after a
    // message when the slot does not exist.
    Var* var_von(uint32_t lokal, int64_t index);
    // A text operand: 0 the text is there; 1 the evaluation failed (its
    // messages are written); 2 another kind, the value evaluated into halter
    // for the handler's message. In place where the node names one (a
    // literal, a text variable, an element of a string vector): valid until
    // the next operand is evaluated or anything is assigned.
    int32_t text_operand(Term* node, const std::string*& out, Term& halter);
    // An element of a string vector named by "v[i]" with a literal or a
    // variable as index, in place; null when the node has another shape or
    // the index is not inside (the generic path then says why).
    std::string* element_direkt(Term* node);
    // True when evaluating t cannot change any variable: literals, variables,
    // lists of them, and arithmetic, comparisons and reading words over such
    // operands. A text read in place stays valid while such an operand runs.
    static bool ohne_schreibwirkung(const Term* t);
    // A predefined variable, which every run makes before anything else
    // runs: the one way a word reaches them, so that the table they live in
    // stays behind the core.
    Var& var_vordefiniert(Vordefiniert slot);

    // --- coercions and number helpers
    void zu_izahl(Term& t);
    void zu_rzahl(Term& t);
    void zu_fzahl(Term& t);
    void normalize_rational(Bruch* r);
    int64_t gcd(int64_t a, int64_t b);
    // The sum with the overflow message (then INT64_MAX) that "+" gives.
    int32_t checked_add(int64_t a, int64_t b, int64_t& out) {
        return __builtin_add_overflow(a, b, &out) ? ueberlauf_plus(a, b, out) : 0;
    }
    // Out of line but not cold: a cold callee made the compiler move the
    // whole integer path of the bound sums into a far-away clone.
    [[gnu::noinline]] int32_t ueberlauf_plus(int64_t a, int64_t b, int64_t& out);
    // The difference a - b with the message of the sum a + (-b), so also
    // where -b is 2^63, which no 64-bit integer holds: exact where it fits.
    int32_t checked_sub(int64_t a, int64_t b, int64_t& out) {
        return __builtin_sub_overflow(a, b, &out) ? ueberlauf_minus(a, b, out) : 0;
    }
    [[gnu::noinline]] int32_t ueberlauf_minus(int64_t a, int64_t b, int64_t& out);
    int32_t checked_mul(int64_t a, int64_t b, int64_t& out);
    // "+" and "-" of two evaluated operands into result (which may be L);
    // larg only names the operand kind in a message.
    int32_t plus_werte(Term& L, Term& R, Term* result, const Term* larg, bool byte_minus);
    // The rest of "+" and "-" once the right operand R is evaluated (the
    // handler evaluates it first): R negated for "-", then the left operand.
    int32_t plus_nach_rechts(Term* larg, Term& R, Term* result, bool minus);
    // "-" of a fraction whose numerator is -2^63.
    int32_t minus_grenzbruch(Term* larg, Bruch r, Term* result);
    // L - (-2^63) for an evaluated L into result; larg only names the
    // operand kind in a message.
    int32_t minus_grenzzahl(Term& L, Term* result, const Term* larg);
    // Three-way order of two texts as the comparison operators take them
    // (two single bytes as signed numbers, else bytewise, then by length),
    // and their equality; both count the bytes they read.
    int text_ordnung(const std::string& l, const std::string& r);
    bool text_gleich(const std::string& l, const std::string& r);

    // --- the protocol: every message of the run
    std::ostream* protokoll = nullptr;

    // --- the step count
    // Loop rounds and calls a run may make, 0 without end; only the fuzz
    // target sets it, so that a program that loops by its own will is not
    // taken for a hang. Under a limit every text_je_schritt bytes of text
    // that a join builds, a comparison reads or a word returns count as one
    // more: a few rounds over a text of megabytes are as much work as
    // millions of small ones. Only meanings count, never the way a node is
    // evaluated, so both ways through the evaluator stop at the same place.
    uint64_t schritt_grenze = 0;
    uint64_t schritte = 0;
    static constexpr uint64_t text_je_schritt = 16;
    // A POS assignment drops the input buffer and reads it again, a word
    // that opens a file or a directory asks the system as often: system
    // calls that cost as much as this many rounds.
    static constexpr uint64_t schritte_je_suche = 64;
    // A word that gives a file new content renames a temporary over it, and
    // the file system writes a file so replaced out to the disk before the
    // rename is done: a wait for the disk, many times an opening.
    static constexpr uint64_t schritte_je_ersatz = 16 * schritte_je_suche;
    void bytes_zaehlen(size_t n) {
        if (schritt_grenze) schritte += n / text_je_schritt;
    }
    void text_zaehlen(const Term& t) {
        if (schritt_grenze && t.term_typ == TEXT) schritte += t.text.size() / text_je_schritt;
    }
    // One more loop round or call; false after the message at the limit.
    // A failed write of the output ends the run at its next round or call
    // the same way, with the write's message: nothing a program still does
    // could reach the output, and a loop that reads no input would go on for
    // ever. It costs the rounds nothing, as the limit in force becomes 1.
    bool schritt_ok() {
        if (!grenze_jetzt || ++schritte <= grenze_jetzt) return true;
        schritt_grenze_erreicht();
        return false;
    }
    [[gnu::cold]] void schritt_grenze_erreicht();
    // One step that asks the system (a POS move, a word that opens a file or
    // a directory), counted as so many; false after the message at the
    // limit.
    bool systemschritt_ok(uint64_t so_viele = schritte_je_suche) {
        if (schritt_grenze) schritte += so_viele - 1;
        return schritt_ok();
    }
    uint64_t grenze_jetzt = 0; // schritt_grenze for the run, 1 once the output failed

    // --- fields a split no longer needs, with their storage, for the next
    // split that needs more (formatiert.cpp)
    std::vector<std::string> feld_vorrat;

    // --- the clock flag: set by every word that reads a clock or the time
    // of a file, so that a caller running one program twice knows whether
    // the runs may differ by the time alone.
    bool uhr_gelesen = false;

    // --- input and files
    // The one reader of the run's input: the main loop, next, titel, POS and
    // the record words all go through it.
    Quelle eingabe;
    // Every file the run reads and holds (its input, the files the
    // dispatcher named, each include, the reload files): putfile, svg_close
    // and AUS never write one of them.
    Lesedateien gelesen;
    // The regular files the run writes as its output (the dispatcher's,
    // AUS's): no word replaces one of them, and the run reads none of them.
    Lesedateien geschrieben;
    // Every file the run opens to read, and every file a word gives new
    // content (AUS is the run's own), goes through one of these two, so that
    // no file it writes is read by it and none it reads is written: a reader
    // of the output would see whatever blocks had arrived, and the output
    // emptied at its first byte would take the reader's bytes with it.
    //
    // A file to read (a name holding a NUL byte opens nothing; nur_regulaer
    // refuses anything but a regular file): 0 and the file in f, or null in
    // f when it does not open (each word says so in its own way); 1 when it
    // is an output of this run, after message nr with was (the word or what
    // the file is for, with its leading blank) and the file's name. The
    // check is made on the file opened, so no other name of it gets past.
    int32_t lesen_oeffnen(const std::string& name, bool nur_regulaer, const char* was, long nr,
                          EigeneDatei& f);
    // Whether the file named may take new content from a word: false after
    // message nr (with was and the name, as above) when it is an output of
    // the run or a file the run reads.
    bool schreiben_erlaubt(const std::string& name, const char* was, long nr);
    // The SVG document under construction, absent when none is open.
    std::unique_ptr<std::string> svg_stream;

    // --- the output that "$" writes, in large blocks
    void schreibe_ausgabe(const char* daten, size_t n);
    // After an error: what was written stays written, the error is the message.
    void senke_leeren();

protected:
    Lauf() = default;
    ~Lauf() = default;
};
