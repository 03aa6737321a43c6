// The modules under the locale of the user's desktop: the window runs under
// it, a module's bytes never do. Every row runs in "C" first, then under a
// German and a Turkish locale, and must give the same output, protocol and
// status.
#include "charsta.h"
#include "gebietsschemata.h"
#include "hexdump.h"
#include "osra/ausfuehren.h"
#include "recsta.h"
#include "select.h"
#include "sort.h"
#include "tool_fixture.h"
#include "wortsta.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>

namespace {

int osra(Parameter& p) {
    return osra_ausfuehren(p);
}

struct Fall {
    const char* name;
    ToolEntry eintrag;
    std::string steuer;
    std::string ein; // none when empty
    // A piece the C locale's output must hold: the row shows a number or a
    // folding, not only bytes that no locale would change.
    std::string zeigt;
};

const Fall faelle[] = {
    {"printf of floats", osra, "$ = '%05.1f' printf 3.14159 + ' ' + '%.2e' printf 0.25 + \"\\n\";",
     "", "003.1 2.50e-01"},
    {"float results of the mathematics", osra,
     "$ = (wurzel 2) + ' ' + (2 potenz 0.5) + ' ' + (2 hoch 0.5) + \"\\n\";", "", "1.41"},
    {"a float's text and float32", osra,
     "t = '%.3f' printf 2.5; $ = t + ' ' + '%.17g' printf (float32 (float32 0.1)) + \"\\n\";", "",
     "2.500 0.10000000149"},
    {"interest with a fractional time", osra, "a = zins '0+100;1+100;2.5-231.5'; $ = a + \"\\n\";",
     "", "1.07"},
    {"turtle positions", osra,
     "svg_open; logo_start(0, 0, 0); logo_strecke 10.5; $ = '%f' printf LOGO_X + ',' + '%f' "
     "printf LOGO_Y + \"\\n\";",
     "", "10.500000,0.000000"},
    {"sort folds roman numerals in ASCII", [](Parameter& p) { return Sort().recsort(p); }, "r",
     "xiv\nIX\nix\nii\nIi\n", "IX"},
    {"select without case by an I", [](Parameter& p) { return Select().recsel(p); }, "\"TITEL\"",
     "titel i\nTITEL I\nTıtel\n", "TITEL"},
    {"byte statistics", charsta, "", "Iıi\n", "kommt"},
    {"word statistics", wortsta, "", "Ist ist IST ıst\n", "Worte"},
    {"hex dump of an I", hexdump, "", "I\xc4\xb1i", "49"},
    {"category statistics", recsta, "", "3000 Iı\n\n3000 i\n\n", ""},
};

void PrintTo(const Fall& f, std::ostream* os) {
    *os << f.name;
}

class UnterFremdemSchema : public ::testing::TestWithParam<Fall> {};

TEST_P(UnterFremdemSchema, DieBytesDesCSchemas) {
    const Fall& f = GetParam();
    const ToolInput ein = f.ein.empty() ? ToolInput::none() : ToolInput::file(f.ein);
    const ToolResult c = run_tool(f.eintrag, f.steuer, ein);
    EXPECT_NE((c.ausgabe + c.protokoll).find(f.zeigt), std::string::npos)
        << f.name << ": " << c.ausgabe << c.protokoll;
    for (const char* schema : fremde_gebietsschemata) {
        ProzessGebietsschema unter(schema);
        if (!unter.gesetzt) GTEST_SKIP() << unter.grund;
        const ToolResult r = run_tool(f.eintrag, f.steuer, ein);
        EXPECT_EQ(r.ausgabe, c.ausgabe) << f.name << " " << schema;
        EXPECT_EQ(r.protokoll, c.protokoll) << f.name << " " << schema;
        EXPECT_EQ(r.status, c.status) << f.name << " " << schema;
    }
}

INSTANTIATE_TEST_SUITE_P(Module, UnterFremdemSchema, ::testing::ValuesIn(faelle),
                         [](const ::testing::TestParamInfo<Fall>& i) {
                             std::string n = i.param.name;
                             for (char& c : n)
                                 if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z')) c = '_';
                             return n;
                         });

// The protocol stream is the caller's, and a caller may have given it a
// locale that groups digits: the message numbers stay as they are.
TEST(ProtokollDesAufrufers, BehaeltSeinSchemaUndZiffernOhneGruppen) {
    ProzessGebietsschema unter("de_DE.UTF-8");
    if (!unter.gesetzt) GTEST_SKIP() << unter.grund;
    const std::locale deutsch("de_DE.UTF-8");
    std::ostringstream prot;
    prot.imbue(deutsch);
    Parameter p;
    p.protokoll = &prot;
    p.steuerstring = "$ = (;";
    std::ostringstream aus;
    p.aus_stream = &aus;
    EXPECT_EQ(osra_ausfuehren(p), 1);
    EXPECT_EQ(prot.str().rfind("src/osra1246", 0), 0u) << prot.str();
    EXPECT_EQ(prot.getloc().name(), deutsch.name());
    prot.str("");
    prot << 1246;
    EXPECT_EQ(prot.str(), "1.246") << "the caller's stream keeps its own locale";
}

} // namespace
