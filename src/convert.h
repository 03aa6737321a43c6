// RECCON and MUSCON ("src\convert"): rewrite lines (RECCON) or the whole text
// (MUSCON) by rules muster=ersetzung, whose patterns bind named variables
// through placeholders and whose replacements write constants, variables
// cut or padded to a width, and the date.
#pragma once

#include "parameter.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

class BlockAusgabe;

class Convert {
public:
    Convert();
    ~Convert();

    int reccon(Parameter& P);
    int muscon(Parameter& P);

    // Fixes the clock that $datum( reads (0: the real clock again).
    void set_zeit(std::time_t t) { feste_zeit = t; }

private:
    struct Variable {
        std::string name;
        std::string wert;
    };
    struct Element {
        uint32_t kind = 0; // 0 constant, 1 placeholder or variable, 2 date
        std::string text;
        int32_t variable = -1;
        int32_t length = -1;
        std::unique_ptr<std::array<bool, 256>> klasse;
        // Last search for this element by the open placeholder before it:
        // from `von` the first hit was `fund` (none: nullptr, up to `grenze`).
        mutable uint64_t such_gen = 0;
        mutable const char* such_von = nullptr;
        mutable const char* such_fund = nullptr;
        mutable const char* such_grenze = nullptr;
    };
    struct Rule {
        std::vector<Element> muster;
        std::vector<Element> ersetzung;
        bool hat_filter = false;
        std::array<bool, 256> anfang{}; // bytes a match can begin with
        const char* gesperrt_bis = nullptr;
    };

    int start(Parameter& P);
    int get_steuerstring(const char* text, std::vector<Rule>& rules, std::ostream& log);
    int get_anweisung(const char*& cursor, Rule& rule, std::ostream& log);
    int get_muster(const char*& cursor, std::vector<Element>& elements, char ende);
    int get_unbekannte(const char*& cursor, Element& e);
    int get_klasse(const char*& cursor, std::array<bool, 256>& klasse);
    int get_ersetzung(const char*& cursor, std::vector<Element>& elements);
    int get_variable(const char*& cursor, Element& e);
    int get_quotiert(const char*& cursor, std::string& out);
    int get_unquotiert(const char*& cursor, std::string& out);
    int skip_blanks_and_comments(const char*& cursor);
    int match_muster(const char* pos, const char* end, const std::vector<Element>& pattern,
                     const char*& treffer_ende, std::ostream& log, const char** sperre = nullptr);
    int put_neu(const std::vector<Element>& replacement, int64_t& count);

    std::string datum_text(const std::string& format) const;
    int32_t variable_index(const std::string& name) const;
    const char* null_ab(const char* p, const char* end);
    const char* suche_konstante(const Element& e, const char* p, const char* end);
    const char* suche_klasse(const Element& e, const char* p, const char* end);
    static void filter_setzen(Rule& r);

    std::vector<Variable> variablen;
    FILE* aus = nullptr;
    std::ostream* aus_stream = nullptr;
    std::ostream* log = nullptr;
    std::unique_ptr<BlockAusgabe> out;
    std::time_t feste_zeit = 0;
    // The text being matched changes with every RECCON line; searches
    // cached under an older generation are stale.
    uint64_t generation = 1;
    uint64_t null_gen = 0;
    const char* null_von = nullptr;
    const char* null_pos = nullptr;
};
