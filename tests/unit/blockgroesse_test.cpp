// The tools that read their input in blocks give the same bytes whatever the
// block size: tiny blocks put every line, record and rule across a boundary.
#include "addsub.h"
#include "charcon.h"
#include "charsta.h"
#include "convert.h"
#include "hexdump.h"
#include "osra/ausfuehren.h"
#include "quelle.h"
#include "recsta.h"
#include "select.h"
#include "tool_fixture.h"
#include "wortsta.h"
#include "zeilen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One tool run: a label for the trace, the entry point, the control text, the input bytes, and a
// value put into Parameter::typ before each run, 0 unless a case gives it (the built-in charcon
// case gives 21).
struct Fall {
    const char* name;
    ToolEntry entry;
    std::string steuer;
    std::string ein;
    int typ = 0;
};

// Builds 40 records, each a "000" line with the index, a "013" line with the index mod 7, an "abc"
// line padded with i x's, and an empty line. For example, i=3 gives "000 3\n013 3\nabcxxx\n\n".
// Records grow by one byte each, so block boundaries fall at shifting offsets inside them.
std::string titel_datei() {
    std::string s;
    for (int i = 0; i < 40; ++i)
        s += "000 " + std::to_string(i) + "\n013 " + std::to_string(i % 7) + "\nabc" +
             std::string(static_cast<size_t>(i), 'x') + "\n\n";
    return s;
}

// Builds 300 lines of "ab" plus i*37 mod 101 (i=3 gives "ab10"). Each ends in CR LF unless i is a
// multiple of 3. A last line follows without a line end, so the end of the input is also split by
// small blocks.
std::string zeilen_datei() {
    std::string s;
    for (int i = 0; i < 300; ++i)
        s += "ab" + std::to_string(i * 37 % 101) + (i % 3 ? "\r\n" : "\n");
    return s + "ohne Zeilenende ab";
}

} // namespace

TEST(Blockgroesse, TinyBlocksGiveTheSameBytes) {
    // Each call builds a fresh Select, Addsub or Convert, so no state from one run carries into
    // the next.
    auto recsel = [](Parameter& p) { return Select().recsel(p); };
    auto titsel = [](Parameter& p) { return Select().titsel(p); };
    auto addsub = [](Parameter& p) { return Addsub().addsub(p); };
    auto reccon = [](Parameter& p) { return Convert().reccon(p); };
    auto ostrivo = [](Parameter& p) { return osra_ausfuehren(p); };
    const Fall faelle[] = {
        {"recsel", recsel, "ab1", zeilen_datei()},
        {"recsel without a match", recsel, "zz", zeilen_datei()},
        {"titsel", titsel, "013 3", titel_datei()},
        {"charcon rules", charcon, "ab=X;\nb1=y;\n'\\r\\n'=N;", zeilen_datei()},
        {"charcon built-in conversion", charcon, "", "a\xE4\xF6\xFC\n" + zeilen_datei(), 21},
        {"addsub", addsub, "subanf=7;subend=5;addanf=<", zeilen_datei()},
        {"hexdump", hexdump, "beg=5 len=3000", zeilen_datei()},
        {"hexdump of a few lines", hexdump, "beg=0 len=40", zeilen_datei()},
        {"charsta", charsta, "", zeilen_datei()},
        {"wortsta", wortsta, "", zeilen_datei()},
        {"katsta", katsta, "", titel_datei()},
        {"recsta", recsta, "anz=0,s=1,l=3", zeilen_datei()},
        {"reccon", reccon, "'ab1'='Z';", zeilen_datei()},
        {"trim", trim, "", zeilen_datei()},
        {"zeilen", zeilen_kopieren, "", zeilen_datei()},
        {"ostrivo lines, next and POS", ostrivo,
         "$ = POS + \" \" + &; r = next; $ = POS + \" \" + r + \" \" + &;", zeilen_datei()},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // The setup is handed to every run of this case, so the reference run and the small-block
        // runs see the same typ.
        auto setup = [&](Parameter& p) { p.typ = f.typ; };
        // Size 0 gives the reference run, whose status, output and report every later size must
        // match.
        setze_blockgroesse(0);
        ToolResult normal = run_tool(f.entry, f.steuer, ToolInput::file(f.ein), true, setup);
        EXPECT_EQ(normal.status, 0) << normal.protokoll;
        // Sizes 1 to 3 split every line, rule match and record. 16 and 1000 split only some of
        // them.
        for (size_t b : {1, 2, 3, 16, 1000}) {
            SCOPED_TRACE(b);
            setze_blockgroesse(b);
            ToolResult r = run_tool(f.entry, f.steuer, ToolInput::file(f.ein), true, setup);
            EXPECT_EQ(r.status, normal.status);
            EXPECT_EQ(r.ausgabe, normal.ausgabe);
            EXPECT_EQ(r.protokoll, normal.protokoll);
        }
    }
    // Puts the size back to 0, so tests after this one in the same process don't run with the last
    // size, 1000.
    setze_blockgroesse(0);
}
