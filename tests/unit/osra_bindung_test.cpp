// The evaluations bound at parse time against the generic path they stand
// in for: every node shape the binder knows, filled with operands of every
// kind it reads in place and of the kinds it hands back (literals, globals,
// locals, elements, lengths, calls, floats, texts), as a value, a condition,
// an integer wanted by a call or a return, a statement, a loop step and a
// piece of a join. Each program runs on both ways, also under a step limit,
// and must give the same output, protocol and status.
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The globals are named before the function, so its body reads them as
// globals; a, s, lr, lw, li, y are the body's locals. "v split ','" splits
// the line, empty in a run without input. t is longer than the bytes that
// count as one step under a limit.
const char* const kopf =
    "g = 2; t = 'abcdefghijklmnopq'; r = 1.5; q = 1 < 2; gi = 1; x = 0; sv = 0; leer_t = '';"
    "n = w split (',', 'p,qr,s');"
    "function leer; function id(e) return e; function zwei(e, f) return e;"
    "function f(a, s) { lr = 2.5; li = 0; y = 'y'; lsv = 0;"
    "m = lw split (',', 'u,vw'); ";
const char* const fuss = " $ = '|' + g + t + a + s + x + y; return 0; }"
                         "z = f(3, 'cd'); $ = '|' + g + t + x + z;";

// The operands of the full cross: one of each way a bound node reads an
// integer or a text, and one of each kind it hands back.
const std::vector<std::string> kern = {
    "7", "g", "a", "'xy'", "t", "s", "lr", "w[1]", "len t", "id(4)",
};
// Read against a literal and a text on either side.
const std::vector<std::string> weitere = {
    "q",      "r",         "1.5",       "lw[li]",    "w[gi]",  "lw[a]",     "w[len t]",
    "len s",  "len 'abc'", "len w[gi]", "len lw[0]", "len g",  "len lw[a]", "id('z')",
    "leer()", "zwei(1)",   "2 * 3",     "y",         "leer_t", "-7",
};
// A few pairs for the shapes that differ from their kin in one meaning.
const std::vector<std::pair<std::string, std::string>> einige = {
    {"7", "g"},  {"a", "7"},      {"g", "a"},         {"t", "s"},     {"'xy'", "t"},
    {"g", "t"},  {"s", "7"},      {"w[1]", "s"},      {"len t", "a"}, {"id(4)", "7"},
    {"lr", "7"}, {"7", "leer()"}, {"len t", "len s"},
};
// Targets of the operators that change a variable in place.
const std::vector<std::string> ziele = {"g", "a", "t", "s", "r", "lr", "w", "lw", "x", "y"};
const std::vector<std::string> zielwerte = {"7", "a", "'xy'", "lr", "len t", "id(4)"};

// Shapes of two operands, @L and @R, over the full cross.
const std::vector<std::string> zweistellig = {
    "$ = @L < @R;",                         // a comparison as a value
    "if (@L == @R) $ = 'j'; else $ = 'n';", // as a condition
    "$ = 1 * (@L - @R);",                   // a sum as a value
    "return @L + @R;",                      // as an integer returned
    "$ = 'p' + @L + @R + 'e';",             // a join into "$"
    "y = @L + '-' + @R;",                   // into a local
};
// The same kinds of node by other operators and in other places.
const std::vector<std::string> zweistellig_einige = {
    "$ = @L <= @R;",
    "$ = @L > @R;",
    "$ = @L >= @R;",
    "$ = @L == @R;",
    "$ = @L != @R;",
    "if (@L < @R) $ = 'j'; else $ = 'n';",
    "if (@L >= @R) $ = 'j';",
    "if (@L != @R) $ = 'j';",
    "for (k = 0; @L > @R && k < 2; k++) $ = k;",
    "for (k = 0; k < 2 && @L <= @R; k++) $ = k;",
    "$ = 1 * (@L + @R);",
    "$ = id(@L + @R);",
    "$ = id(@L - @R);",
    "return @L - @R;",
    "if (@L < @R) return 5;",
    "if (@L == @R) return @L; else return @R;",
    // A branch that fails, as a return and as a statement, in a block of
    // its own.
    "if (@L < @R) return @L * 'x'; else return @R * 'x';",
    "{ if (@L == @R) { $ = @L * 'x'; } else $ = @R * 'x'; }",
    "for (k = 0; k < 3; k++) { if (@L < @R) break; $ = k; }",
    "for (k = 0; k < 3; k++) { $ = k; if (@L != @R) continue; else return k; }",
    "$ = @L + @R;",
    "$$ = @L + @R + '\\n';",
    "x = @L + @R + 'e';",
};

// Shapes of one operand @X.
const std::vector<std::string> einstellig = {
    "$ = @X;",
    "x = @X; $ = x;",
    "$ = 1 * len @X;",
    "$ = id(len @X);",
    "$ = '<%4d>' printf @X;",
    "$ = '<%-4s>' printf @X;",
    "$ = 'p' + '%d' printf @X + '%s' printf @X + 'e';",
    "x = '[%3s]' printf @X + '%x' printf @X; $ = x;",
    "$ = 1 * id(@X);",
    "x = id(@X); $ = x;",
    "id(@X);",
    "return @X;",
    "$ = 1 * (id(@X) + id(@X));",
    "$ = 1 * (id(@X) - leer());",
    "$ = 1 * (zwei(@X) + id(@X));",
    "$ = @X len @X;", // a shape the word refuses
};

// Shapes of a target @Z and an operand @X.
const std::vector<std::string> mit_ziel = {
    "@Z += @X; $ = @Z;",
    "@Z -= @X; $ = @Z;",
    "$ = 1 * (@Z += @X);",
    "for (k = 0; k < 2; @Z += @X) k++; $ = @Z;",
    "for (k = 0; k < 2; k++) @Z -= @X; $ = @Z;",
    "@Z = @Z + @X; $ = @Z;",
    "@Z = @Z + @X + @Z; $ = @Z;",
    "@Z = @X + @Z; $ = @Z;",
    "@Z = 'p' + @X; $ = @Z;",
};

// Shapes of a target alone.
const std::vector<std::string> nur_ziel = {
    "@Z++; $ = @Z;",
    "--@Z; $ = @Z;",
    "$ = @Z++;",
    "$ = ++@Z;",
    "$ = 1 * @Z--;",
    "for (k = 0; k < 2; @Z++) k++; $ = @Z;",
    "@Z = sv split ','; $ = @Z + sv[1];",
    "@Z = lsv split ','; $ = @Z + lsv[0];",
    "@Z = @Z split ',';",
    "$ = @Z; $ = @Z + @Z;",
};

std::string eingesetzt(std::string muster, const char* platz, const std::string& was) {
    for (size_t i; (i = muster.find(platz)) != std::string::npos;) muster.replace(i, 2, was);
    return muster;
}

using Programme = std::vector<std::string>;

void einsetzen(Programme& v, const std::string& muster) {
    v.push_back(std::string(kopf) + muster + fuss);
}

Programme zweistellige_kreuz() {
    std::vector<std::pair<std::string, std::string>> paare;
    for (const std::string& l : kern)
        for (const std::string& r : kern) paare.emplace_back(l, r);
    for (const std::string& o : weitere)
        for (const char* gegen : {"7", "t"}) {
            paare.emplace_back(o, gegen);
            paare.emplace_back(gegen, o);
        }
    Programme v;
    for (const std::string& m : zweistellig)
        for (const auto& [l, r] : paare) einsetzen(v, eingesetzt(eingesetzt(m, "@L", l), "@R", r));
    return v;
}

Programme zweistellige_einige() {
    Programme v;
    for (const std::string& m : zweistellig_einige)
        for (const auto& [l, r] : einige) einsetzen(v, eingesetzt(eingesetzt(m, "@L", l), "@R", r));
    return v;
}

Programme einstellige() {
    Programme v;
    for (const std::string& m : einstellig) {
        for (const std::string& o : kern) einsetzen(v, eingesetzt(m, "@X", o));
        for (const std::string& o : weitere) einsetzen(v, eingesetzt(m, "@X", o));
    }
    return v;
}

Programme mit_zielen() {
    Programme v;
    for (const std::string& z : ziele) {
        for (const std::string& m : mit_ziel)
            for (const std::string& o : zielwerte)
                einsetzen(v, eingesetzt(eingesetzt(m, "@Z", z), "@X", o));
        for (const std::string& m : nur_ziel) einsetzen(v, eingesetzt(m, "@Z", z));
    }
    return v;
}

// Each program without a limit and under one that stops some of them in
// the middle (a call, a round, or the bytes of t counted).
void beide_wege(const Programme& programme) {
    for (const std::string& p : programme)
        for (uint64_t grenze : {0, 4}) {
            const ToolResult generisch = osra_auf_dem_weg(p, false, grenze);
            const ToolResult schnell = osra_auf_dem_weg(p, true, grenze);
            EXPECT_EQ(schnell.ausgabe, generisch.ausgabe) << p << " grenze " << grenze;
            EXPECT_EQ(schnell.protokoll, generisch.protokoll) << p << " grenze " << grenze;
            EXPECT_EQ(schnell.status, generisch.status) << p << " grenze " << grenze;
        }
}

TEST(OsraBindung, ZweiOperandenImKreuzWieDerGenerischeWeg) {
    beide_wege(zweistellige_kreuz());
}

TEST(OsraBindung, ZweiOperandenAndererFormenWieDerGenerischeWeg) {
    beide_wege(zweistellige_einige());
}

TEST(OsraBindung, EinOperandWieDerGenerischeWeg) {
    beide_wege(einstellige());
}

TEST(OsraBindung, ZieleWieDerGenerischeWeg) {
    beide_wege(mit_zielen());
}

} // namespace
