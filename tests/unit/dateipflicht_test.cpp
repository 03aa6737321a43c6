// Tools that need an input file, an output file or both refuse every other
// combination with their own message, write nothing and end with status 1.
#include "addsub.h"
#include "charcon.h"
#include "charsta.h"
#include "convert.h"
#include "hexdump.h"
#include "recsta.h"
#include "tool_fixture.h"
#include "utfsta.h"
#include "wortsta.h"
#include "zeilen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One refusal case: the tool to run, its control string, its input, whether an output file is
// given, the exact message the protocol must hold, and an optional step on the parameters before
// the run.
struct Fall {
    const char* name;
    ToolEntry tool;
    std::string steuer;
    ToolInput ein;
    bool ausgabe_datei;
    std::string meldung;
    // Defaults to nullptr, so only the zeilen case sets it; there it takes away the output stream
    // instead of the output file.
    std::function<void(Parameter&)> vorher = nullptr;
};

// Wrap the member functions of Addsub and Convert as free functions so they can sit in the table
// beside wortsta and the others; each run uses a fresh object.
int addsub_lauf(Parameter& p) {
    Addsub a;
    return a.addsub(p);
}
int reccon_lauf(Parameter& p) {
    Convert c;
    return c.reccon(p);
}
int muscon_lauf(Parameter& p) {
    Convert c;
    return c.muscon(p);
}

TEST(Dateipflicht, OhneDieNoetigenDateienNurDieMeldung) {
    // Messages shared by several cases are kept once, so each way of missing a file is checked
    // against the same text.
    const std::string addsub = "src\\addsub30 Addsub benoetigt Ein- und Ausgabedatei\n";
    const std::string charsta_m = "src\\charsta42 keine Ein- Ausgabedateien\n";
    const std::string utfsta_m = "src\\utfsta47 keine Ein- Ausgabedateien\n";
    // The trailing spaces belong to the expected text.
    const std::string charcon_m = "src\\charcon190 Charcon benoetigt mind. Eingabedatei        \n";
    // Cases mix typed input, no input at all and a missing output file; each must be refused the
    // same way.
    const Fall faelle[] = {
        {"addsub ohne Ausgabe", addsub_lauf, "", ToolInput::file("abc"), false, addsub},
        {"addsub getippt", addsub_lauf, "", ToolInput::typed("abc"), true, addsub},
        {"wortsta ohne Ausgabe", wortsta, "", ToolInput::file("a"), false,
         "src\\wortsta75 keine Ein-/Ausgabe Dateien\n"},
        {"charsta ohne Eingabe", charsta, "", ToolInput::none(), true, charsta_m},
        {"charsta ohne Ausgabe", charsta, "", ToolInput::file("a\n"), false, charsta_m},
        // typ does not bypass the check.
        {"charsta typ=utfsta getippt", charsta, "typ=utfsta", ToolInput::typed("a\n"), true,
         charsta_m},
        {"utfsta ohne Eingabe", utfsta, "", ToolInput::none(), true, utfsta_m},
        {"utfsta ohne Ausgabe", utfsta, "", ToolInput::file("a\n"), false, utfsta_m},
        {"katsta ohne Ausgabe", katsta, "", ToolInput::file("a\n"), false,
         "src\\recsta134 keine Ein-/Ausgabe Dateien\n"},
        {"recsta ohne Eingabe", recsta, "", ToolInput::none(), true,
         "src\\recsta167 keine Ein-/Ausgabe Dateien\n"},
        {"zeilen ohne Ausgabestrom", zeilen_kopieren, "", ToolInput::file("a\n"), false,
         "FEHLER !!!\n", [](Parameter& p) { p.aus_stream = nullptr; }},
        {"charcon ohne Ausgabe", charcon, "a=b;", ToolInput::file("a"), false, charcon_m},
        {"charcon getippt", charcon, "a=b;", ToolInput::typed("a"), true, charcon_m},
        {"reccon getippt", reccon_lauf, "a=b;", ToolInput::typed("a\n"), true,
         "src\\convert98 Reccon benoetigt Eingabedatei\n"},
        {"muscon ohne Eingabe", muscon_lauf, "a=b;", ToolInput::none(), true,
         "src\\convert150 Muscon benoetigt Eingabedatei\n"},
        {"hexdump getippt", hexdump, "", ToolInput::typed("abc"), true,
         "src\\hexdump37 keine Eingabe Datei\n"},
    };
    for (const Fall& f : faelle) {
        // Names the failing case in the report, since all cases share these three checks.
        SCOPED_TRACE(f.name);
        ToolResult r = run_tool(f.tool, f.steuer, f.ein, f.ausgabe_datei, f.vorher);
        EXPECT_EQ(r.status, 1);
        // Compared exactly, so the source prefix and line number in the message must match too.
        EXPECT_EQ(r.protokoll, f.meldung);
        EXPECT_EQ(r.ausgabe, "");
    }
}

} // namespace
