// RECSORT and TITSORT ("src\sort"): sort the lines or the title records of the
// input by fixed-length keys that the control string describes (column,
// table column, category line; plain, number, date, Roman numeral, call number).
#pragma once

#include "parameter.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct Sortierfeld {
    int32_t spalte = 1; // byte position, or table column with tab
    int32_t len = 20;   // bytes this key contributes to the key record
    int32_t tab = -1;   // column separator (signed byte), -1: none
    int32_t zahl = 0;
    int32_t roem = 0;
    int32_t datum = 0;
    int32_t signatur = 0;
    int32_t ignore = 0;
    std::string kat; // TITSORT: category the line begins with; empty: first line
};

// One line of a title record as the key builder sees it: its bytes without
// the line end.
struct Titelzeile {
    char* text;
    size_t len;
};

class Sort {
public:
    int recsort(Parameter& p);
    int titsort(Parameter& p);

    // Appends the keys of text to felder; sets the process-wide direction and
    // key-table name where items ask for it. 1 after a message to log.
    int get_sortierfelder(const char* text);
    // One item at p: its name, its value (escapes decoded), end behind it.
    int get_subfeld(const char* p, std::string& name, std::string& wert, const char*& end);

    // The key part of feld for one line (len bytes, without its line end; a
    // NUL byte ends it for the keys) at key. A Roman-numeral key upper-cases
    // the numeral in line itself.
    int zeilen_schluessel(char* key, char* line, size_t len, const Sortierfeld& feld);
    // The same for one title record, taking the line that feld.kat names.
    int titel_schluessel(char* key, const std::vector<Titelzeile>& record, const Sortierfeld& feld);
    // Value of the Roman numeral at the start of text (at most max bytes);
    // upper-cases its letters in text.
    static int32_t roem_wert(char* text, int32_t max);

    // Process-wide settings, kept from run to run.
    static int32_t sortierrichtung();            // non-zero: ascending
    static const std::string& schluesseldatei(); // key table file, empty: none
    static int32_t schluessellaenge();           // key length of the last run
    // Back to the program's start values; only tests call this.
    static void reset_prozess_werte();

    std::vector<Sortierfeld> felder;
    std::ostream* log = nullptr;
    // false: the plain reference, every key built into the key table and
    // one comparison sort over the index, instead of the keys read straight
    // from the input and the multikey sort; the order is the same, tests
    // compare the two.
    bool schnell = true;
};

// Compare two key records over the process-wide key length, as unsigned bytes
// (in the manner of qsort); _ab is the descending order.
int sort_cmp_auf(const void* a, const void* b);
int sort_cmp_ab(const void* a, const void* b);
