// Selection expressions ("src\select"): "+" and, "-" without / not, "/" or,
// parentheses, quoted operands and "=" tying a pattern to the line start;
// parsed once into a SelNode tree, evaluated on lines or title records.
#pragma once

#include "parameter.h"
#include "recordreader.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// A bracket element "[count, 'class']" of a pattern.
struct FieldSpec {
    int64_t count = -1;                // -1: no count written; beyond 32 bits: fits no line
    std::vector<unsigned char> klasse; // 256 member flags; empty: no class (any byte)
};

// One element of a pattern in front of "=".
struct SelItem {
    int32_t kind = 0; // 0 string, 1 bracket element
    std::string text;
    FieldSpec spec;
};

// A node of the expression tree.
struct SelNode {
    // 0 true, 1 UND, 2 OHNE, 3 ODER, 4 pattern "=" term, 5 unary "+",
    // 6 NICHT, 7 unary "/", 8 pattern, 9 string operand
    int32_t anw_typ = 0;
    std::string text;           // kind 9
    std::vector<SelItem> items; // kind 8
    std::unique_ptr<SelNode> left;
    std::unique_ptr<SelNode> right; // the only operand of kinds 5 to 7
};

class Select {
public:
    // Line tool: every line of p.ein the control string selects, each followed by an empty line.
    int32_t recsel(Parameter& p);
    // Record tool: every title record of p.ein the control string selects.
    int32_t titsel(Parameter& p);

    // Parses the NUL-terminated text into root: 0 built; 1 faulty (messages in log, root unusable).
    int32_t get_ausdruck(const char* text, SelNode& root, std::ostream& log);
    // flag := 1 when node holds on line (its line end included), else 0; 0 done, 1 failed.
    int32_t eval_zeile(const SelNode& node, std::string_view line, int32_t& flag,
                       std::ostream& log);
    // flag := 1 when node holds on the record held in rec (buf, size, lines, lens); 0 done, 1
    // failed.
    int32_t eval_titel(const SelNode& node, const RecordReader& rec, int32_t& flag,
                       std::ostream& log);

    // false: every line or record goes to the evaluation, none is ruled out
    // by a search for a literal first; tests compare the two ways.
    bool schnell = true;
};
