// scanf patterns ("src/osra"): compiled once at parse time into a list of
// literals and placeholders, matched against a text at run time.
#pragma once

#include "osra/werte.h"

#include <cstddef>
#include <cstdint>

class Interpreter;

// Compiles the pattern at cursor (just after its "(") up to the byte ende into
// muster; names of placeholders are bound to globals or to locals of the
// function being parsed, new ones created. 0: the cursor stands on ende;
// 1 after a message.
int32_t init_scan(Interpreter& interp, const char*& cursor, ScanMuster& muster, char ende);

// Where the placeholders' pieces go while a pattern is matched.
class ScanZiel {
public:
    virtual ~ScanZiel() = default;
    // Called as each placeholder is reached; false after a message.
    virtual bool pruefen(const ScanElement& e) = 0;
    // false after a message: the match is abandoned with an error.
    virtual bool zuweisen(const ScanElement& e, const char* stueck, size_t n) = 0;
};

// Matches [text, text + n) against muster: 1 match, 0 no match (pieces
// assigned before the failing element keep their values), -1 when ziel
// refused a piece.
int32_t scan_abgleich(const ScanMuster& muster, const char* text, size_t n, ScanZiel& ziel);
