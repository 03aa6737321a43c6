// The modules under the locale of the user's desktop: the window runs under
// it, a module's bytes never do. Every row runs in "C" first, then under a
// German and a Turkish locale, and must give the same output, protocol and
// status. There the process is in that locale (as Qt puts it), and so are
// the caller's streams (as a C++ program that embeds us sets its own): a
// decimal comma, a dotless i, and thousands grouped by dots. Each row shows
// what its module writes that a locale would change: a float printed or
// read, or a count of a thousand and more written to its protocol; the
// inputs hold I, i and a dotless i besides, which the modules fold in ASCII.
// WORTSTA and UTFSTA write their counts with snprintf's plain integers and
// have no message numbered above a thousand: nothing of theirs could change,
// so they have no row.
#include "addsub.h"
#include "charcon.h"
#include "charsta.h"
#include "convert.h"
#include "gebietsschemata.h"
#include "hexdump.h"
#include "osra/ausfuehren.h"
#include "recsta.h"
#include "select.h"
#include "sort.h"
#include "tool_fixture.h"
#include "wortsta.h"
#include "zeilen.h"

#include <gtest/gtest.h>

#include <functional>
#include <locale>
#include <sstream>
#include <string>

namespace {

int osra(Parameter& p) {
    return osra_ausfuehren(p);
}

std::string mal(size_t n, const std::string& stueck) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += stueck;
    return s;
}

// An entry that compares its input with a second file of these bytes.
ToolEntry gegen(int (*eintrag)(Parameter&), std::string zweite) {
    return [eintrag, zweite](Parameter& p) {
        TempDir dir;
        const std::string name = dir.file("zweite", zweite);
        p.zweite_datei = name.c_str();
        return eintrag(p);
    };
}

struct Fall {
    const char* name;
    ToolEntry eintrag;
    std::string steuer;
    std::string ein; // none when empty
    // A piece the C locale's output or protocol holds that a locale would
    // write otherwise: a row without one could not fail.
    std::string zeigt;
};

const std::string zeilen_mit_i = mal(400, "titel i\nTITEL I\nT\xc4\xb1tel\n");
const std::string titel_mit_i = mal(500, "3000 TITEL I\n\n3000 T\xc4\xb1tel\n\n");

const Fall faelle[] = {
    {"printf of floats", osra, "$ = '%05.1f' printf 3.14159 + ' ' + '%.2e' printf 0.25 + \"\\n\";",
     "", "003.1 2.50e-01"},
    {"a float's text and float32", osra,
     "t = '%.3f' printf 2.5; $ = t + ' ' + '%.17g' printf (float32 (float32 0.1)) + \"\\n\";", "",
     "2.500 0.10000000149"},
    {"interest with a fractional time", osra, "a = zins '0+100;1+100;2.5-231.5'; $ = a + \"\\n\";",
     "", "1.07"},
    {"turtle positions", osra,
     "svg_open; logo_start(0, 0, 0); logo_strecke 10.5; $ = '%f' printf LOGO_X + ',' + '%f' "
     "printf LOGO_Y + \"\\n\";",
     "", "10.500000,0.000000"},
    {"a count of the interpreter's lines", osra, "$ = &;", mal(1200, "I\n"), "1200 Zeilen"},
    {"sort folds roman numerals in ASCII", [](Parameter& p) { return Sort().recsort(p); }, "r",
     mal(240, "xiv\nIX\nix\nii\nIi\n"), "1200 Zeilen"},
    {"title sort", [](Parameter& p) { return Sort().titsort(p); }, "kat=3000,s=6,l=8", titel_mit_i,
     "1000 Titel"},
    {"select without case by an I", [](Parameter& p) { return Select().recsel(p); }, "\"TITEL\"",
     zeilen_mit_i, "von 1200 Zeilen"},
    {"title select without case by an I", [](Parameter& p) { return Select().titsel(p); },
     "\"TITEL\"", titel_mit_i, "von 1000 Titeln"},
    {"conversion rules", charcon, "i=I;", zeilen_mit_i, "9200"},
    {"code page to windows", dos2win, "", mal(1200, "\x84\n"), "2400 Zeichen"},
    {"windows to code page", win2dos, "", mal(1200, "\xe4\n"), "2400 Zeichen"},
    {"trimmed lines", trim, "", mal(1200, "I \n"), "1200 Zeilen"},
    {"byte statistics", charsta, "", "I\xc4\xb1i\n" + std::string(1200, 'I') + "\n",
     "mit 1201 Bytes"},
    {"bytes added and cut", [](Parameter& p) { return Addsub().addsub(p); }, "subanf=3",
     "\xEF\xBB\xBF" + mal(400, "I\xc4\xb1"), "1200 Bytes"},
    {"word comparison", gegen(wortvgl, mal(1200, "Ist ")), "", mal(1200, "Ist "),
     "gleiche_anz 1200"},
    {"category statistics", katsta, "", mal(600, "3000 I\xc4\xb1\n3000 i\n"), "recin_anz = 1200"},
    {"record statistics", recsta, "", mal(600, "3000 I\xc4\xb1\n\n3000 i\n\n"), "2400 recin"},
    {"lines copied", zeilen_kopieren, "", zeilen_mit_i, "1200 Zeilen"},
    {"line comparison", gegen(recvgl, zeilen_mit_i), "", zeilen_mit_i, "gleiche_anz 1200"},
    {"hex dump of an I", hexdump, "len=1200", mal(400, "I\xc4\xb1i"), "1200 Zeichen"},
    {"record conversion", [](Parameter& p) { return Convert().reccon(p); }, "i=I\\n;", zeilen_mit_i,
     "1200 Zeilen"},
    {"pattern conversion", [](Parameter& p) { return Convert().muscon(p); }, "i=I;", mal(1200, "I"),
     "1200 Zeichen"},
};

void PrintTo(const Fall& f, std::ostream* os) {
    *os << f.name;
}

class UnterFremdemSchema : public ::testing::TestWithParam<Fall> {};

TEST_P(UnterFremdemSchema, DieBytesDesCSchemas) {
    const Fall& f = GetParam();
    const ToolInput ein = f.ein.empty() ? ToolInput::none() : ToolInput::file(f.ein);
    ASSERT_FALSE(f.zeigt.empty()) << f.name;
    const ToolResult c = run_tool(f.eintrag, f.steuer, ein);
    EXPECT_NE((c.ausgabe + c.protokoll).find(f.zeigt), std::string::npos)
        << f.name << ": " << c.ausgabe << c.protokoll;
    for (const char* schema : fremde_gebietsschemata) {
        ProzessGebietsschema unter(schema);
        if (!unter.gesetzt) GTEST_SKIP() << unter.grund;
        const std::locale des_nutzers(schema);
        const ToolResult r = run_tool(f.eintrag, f.steuer, ein, true, [&](Parameter& p) {
            p.protokoll->imbue(des_nutzers);
            if (p.aus_stream) p.aus_stream->imbue(des_nutzers);
            if (p.ein_stream) p.ein_stream->imbue(des_nutzers);
        });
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
