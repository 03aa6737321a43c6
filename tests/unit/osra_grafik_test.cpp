// SVG words, turtle and track points beside the program tests: float vectors
// of any size put into the table by the test, state looked at after a
// failure, the refusals of every word, and a real renderer reading a document.
#include "osra/ausfuehren.h"
#include "osra/interpreter.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// The predefined variables as a run starts them, float vectors added by the
// test; statements are parsed and run one after the other.
struct Grafik {
    // The interpreter under test, with its protocol and output pointed at the two string streams
    // below so each case can read messages and printed text afterwards.
    Interpreter ip;
    // prot collects the error protocol (read through meldung), aus collects what the program
    // writes with "$ =" and the SVG words.
    std::ostringstream prot, aus;

    // Rebuilds the shared global variable table: 30 empty slots, with slots 20 to 29 named and
    // given the float start values. The first vector added by fv therefore lands in slot 30, the
    // second in 31, and so on.
    Grafik() {
        ip.protokoll = &prot;
        ip.aus_stream = &aus;
        // assign both resizes and resets, so slots left by an earlier Grafik never carry over even
        // if the table was not empty.
        variablen.assign(30, Var());
        const double start[10] = {100, 100, 50, 50, 1, 100.0 / 27.0, 0.3, 0, 0, 0};
        const char* const namen[10] = {"BREITE", "HOEHE",  "RECHTS", "HOCH",   "EINHEIT",
                                       "PIXEL",  "STRICH", "LOGO_X", "LOGO_Y", "LOGO_W"};
        // Slot 20 + i gets namen[i] and start[i], so LOGO_X, LOGO_Y and LOGO_W sit in slots 27, 28
        // and 29, which FailedMoveKeepsTheTurtle reads directly.
        for (int i = 0; i < 10; ++i) {
            variablen[static_cast<size_t>(20 + i)].als_gleit(start[i]);
            variablen[static_cast<size_t>(20 + i)].name = namen[i];
        }
    }
    // variablen and programmspeicher are globals, not members, so two Grafik objects alive at once
    // would share and clear the same state; each case builds and drops its own in turn.
    ~Grafik() {
        variablen.clear();
        programmspeicher.freigeben();
    }
    // Appends a named variable holding a new float vector at the next free slot. It returns a
    // reference to the vector the slot's obj points to, not to the slot, so tests keep reading it
    // after more fv calls grow the table.
    FVektor& fv(const char* name, FVektor werte) {
        Var v;
        v.name = name;
        v.vektor_setzen(std::make_shared<FVektor>(std::move(werte)));
        variablen.push_back(std::move(v));
        return *static_cast<FVektor*>(variablen.back().obj.get());
    }
    // Parses and runs the text one statement at a time. Status 2 from get_anw is the end of the
    // text and gives 0. Status 1 is a parse failure and gives 1. Status 0 runs the statement, and
    // any failure stops the run with 1. Any other status runs nothing and moves on. The out values
    // b, k and r from work_anw are not used.
    int32_t los(const char* text) {
        const char* c = text;
        for (;;) {
            Anw a;
            int32_t st = ip.get_anw(c, a);
            if (st == 2) return 0;
            if (st == 1) return 1;
            uint32_t b = 0, k = 0, r = 0;
            // A failing statement ends the run at once, so later statements in the same text never
            // run; tests that need state after a failure call los again with a new text.
            if (st == 0 && ip.work_anw(&a, b, k, r) != 0) return 1;
        }
    }
    // The first protocol line, the message of the failing place.
    std::string meldung() const {
        std::string p = prot.str();
        // find returns npos when there is no newline, and npos + 1 wraps to 0, so an empty
        // protocol gives "", which is what cases expecting no message compare against.
        return p.substr(0, p.find('\n') + 1);
    }
};

std::string sechs(const FVektor& v) {
    std::string s;
    char buf[64];
    for (double x : v) {
        std::snprintf(buf, sizeof buf, "%s%.6f", s.empty() ? "" : " ", x);
        s += buf;
    }
    return s;
}

// The document head every expected output starts with, written by svg_open from the start values
// set in Grafik.
const std::string KOPF = "<svg width='371.0' height='371.0' xmlns='http://www.w3.org/2000/svg'>\n";

// Vectors stand in for coordinates: v2 is a point, v3 a point and a radius, g3 the three numbers
// of svg_gerade, and f a series for svg_fieber.
TEST(OsraSvg, FloatVectorsAsPointsCirclesLinesAndSeries) {
    Grafik g;
    g.fv("v2", {0, 0});
    g.fv("v3", {0, 0, 10});
    g.fv("g3", {1, 1, 0});
    g.fv("f", {1, 2, 3});
    ASSERT_EQ(g.los("svg_open; svg_punkt v2; svg_strecke(v2, 10, 10); svg_strecke(0, 0, v2);"
                    "svg_kreis v3; svg_kreis(v2, 10, 'ff=red'); svg_kreis(v3);"
                    "svg_bogen(v3, 0, PI); svg_bogen(v2, 10, 0, 1); svg_gerade g3; svg_gerade(g3);"
                    "svg_polygon(v2, 10, 10, v3); svg_text(v3, 'Hallo');"
                    "svg_fieber f; svg_fieber(f, 'dehnen_x=2', 'offset_y=1', 'sf=red');"
                    "svg_close;"),
              0)
        << g.prot.str();
    // The expected text shows that 10 units become 37.1 pixels around the centre 185.5, with y
    // flipped. So (10,10) lands at 222.6,148.4, and the radius-10 circles have r 37.1. For
    // svg_fieber, x steps by 3.7 per element and y is 185.5 minus 3.7 times the value: 1,2,3 give
    // 181.8, 178.1, 174.4. With dehnen_x=2 the step is 7.4, and offset_y=1 shifts the values to
    // 2,3,4 (178.1, 174.4, 170.7).
    EXPECT_EQ(g.aus.str(),
              KOPF + "<circle cx='185.5' cy='185.5' r='1.1' fill='black' />\n"
                     "<line x1='185.5' y1='185.5' x2='222.6' y2='148.4' stroke-width='1.1' "
                     "stroke='black' />\n"
                     "<line x1='185.5' y1='185.5' x2='185.5' y2='185.5' stroke-width='1.1' "
                     "stroke='black' />\n"
                     "<circle cx='185.5' cy='185.5' r='37.1' stroke-width='1.1' stroke='black' "
                     "fill='none' />\n"
                     "<circle cx='185.5' cy='185.5' r='37.1' stroke-width='1.1' stroke='black' "
                     "fill='red' />\n"
                     "<circle cx='185.5' cy='185.5' r='37.1' stroke-width='1.1' stroke='black' "
                     "fill='none' />\n"
                     "<path d='M222.6,185.5 A37.1,37.1 0,0,0 148.4 185.5' fill='none' "
                     "stroke-width='1.1' stroke='black' />\n"
                     "<path d='M222.6,185.5 A37.1,37.1 0,0,0 205.5 154.3' fill='none' "
                     "stroke-width='1.1' stroke='black' />\n"
                     "<line x1='0.0' y1='371.0' x2='371.0' y2='0.0' stroke-width='1.1' "
                     "stroke='black' />\n"
                     "<line x1='0.0' y1='371.0' x2='371.0' y2='0.0' stroke-width='1.1' "
                     "stroke='black' />\n"
                     "<polygon points='185.5 185.5 222.6 148.4 185.5 185.5 ' stroke-width='1.1' "
                     "stroke='black' fill='none' />\n"
                     "<text x='185.5' y='185.5' style=''>Hallo</text>\n"
                     "<polyline fill='none' stroke-width='1.1' stroke='black' "
                     "points='185.5,181.8 189.2,178.1 192.9,174.4 '/>\n"
                     "<polyline fill='none' stroke-width='1.1' stroke='red' "
                     "points='185.5,178.1 192.9,174.4 200.3,170.7 '/>\n"
                     "</svg>\n");
}

// Each vector is checked for its size before it is read.
TEST(OsraSvg, VectorOfTheWrongSizeRefused) {
    // Each statement paired with the first protocol line its refusal must produce.
    struct {
        const char* anw;
        const char* meldung;
    } faelle[] = {
        {"svg_punkt v3;", "src/osra6764 svg_punkt vektor fehler\n"},
        {"svg_punkt(v1, 'sd=1');", "src/osra6758 svg_punkt arg fehler\n"},
        {"svg_strecke(1, 2, 3, v2);", "src/osra6808 svg_strecke arg fehler\n"},
        {"svg_strecke(v3, 1);", "src/osra6816 svg_strecke arg fehler '24'\n"},
        {"svg_gerade v2;", "src/osra6862 svg_gerade fehler\n"},
        {"svg_gerade(v2, 'sd=1');", "src/osra6853 svg_gerade arg fehler '24'\n"},
        {"svg_kreis v2;", "src/osra7133 svg_kreis fehler\n"},
        {"svg_kreis(1, v2);", "src/osra7118 svg_kreis arg fehler\n"},
        {"svg_kreis(v2, 'sd=1');", "src/osra7118 svg_kreis arg fehler\n"},
        {"svg_bogen(v2, 'sd=1');", "src/osra7186 svg_bogen arg fehler\n"},
        {"svg_bogen(v1, 1);", "src/osra7191 svg_bogen fehler\n"},
        {"svg_polygon(v1, 'sd=1');", "src/osra7045 svg_polygon arg fehler4 24\n"},
        {"svg_text(v1, 'a');", "src/osra7395 svg_text arg fehler\n"},
        {"svg_fieber x;", "src/osra7308 svg_fieber arg fehler\n"},
        {"svg_fieber(x, 'sd=1');", "src/osra7325 fieber fehler\n"},
        // words of numbers alone take no vector at all
        {"svg_rechteck(v2, 1, 2);", "src/osra6926 svg_rechteck arg fehler\n"},
        {"svg_winkel(1, 2, 3, v2);", "src/osra7080 svg_winkel arg fehler '24'\n"},
        {"svg_bogen(0, 0, 1, v2);", "src/osra7204 svg_bogen arg fehler\n"},
        {"svg_strecke(1, v2, 2, 3);", "src/osra6808 svg_strecke arg fehler\n"},
        // a variable in place of the list must hold a float vector
        {"svg_gerade x;", "src/osra6862 svg_gerade fehler\n"},
        {"svg_kreis x;", "src/osra7137 svg_kreis operand fehler\n"},
        {"svg_punkt q;", "src/osra6768 svg_punkt fehler\n"},
    };
    // Both settings of schnellwege run every case and must refuse with the same message, so the
    // fast and the generic path keep the same checks.
    for (bool schnell : {true, false})
        for (auto& fall : faelle) {
            // A fresh Grafik per case, so a refusal cannot leave a document or variable behind for
            // the next case.
            Grafik g;
            g.ip.schnellwege = schnell;
            g.fv("v1", {1});
            g.fv("v2", {1, 2});
            g.fv("v3", {1, 2, 3});
            // "x = 5" makes x an integer, for the cases where a variable that is no vector stands
            // in place of the list. svg_open comes first so the no-document check passes and the
            // vector check is reached. q is never assigned.
            std::string text = std::string("x = 5; svg_open;") + fall.anw;
            EXPECT_EQ(g.los(text.c_str()), 1) << fall.anw << " schnell " << schnell;
            EXPECT_EQ(g.meldung(), fall.meldung) << fall.anw << " schnell " << schnell;
        }
}

// A vector as long as all the numbers a word takes stands for all of them,
// whatever numbers came before; a shorter one takes the next places.
TEST(OsraSvg, VectorFillsThePlacesOfItsNumbers) {
    // Each word run with a vector is paired with the same word written out in numbers. The two
    // documents must be identical byte for byte.
    struct {
        const char* mit_vektor;
        const char* mit_zahlen;
    } faelle[] = {
        {"svg_punkt(5, v2);", "svg_punkt(1, 2);"},
        {"svg_punkt(v2, 'sd=2');", "svg_punkt(1, 2, 'sd=2');"},
        {"svg_gerade(5, v3);", "svg_gerade(1, 2, 3);"},
        {"svg_gerade(2, 3);", "svg_gerade(1, 2, 3);"},
        {"svg_kreis(5, 6, v3);", "svg_kreis(1, 2, 3);"},
        {"svg_kreis(v2, 3, 'ff=red');", "svg_kreis(1, 2, 3, 'ff=red');"},
        {"svg_strecke(v2, 3, 4);", "svg_strecke(1, 2, 3, 4);"},
        {"svg_strecke(3, 4, v2);", "svg_strecke(3, 4, 1, 2);"},
        {"svg_strecke(3, v2, 4);", "svg_strecke(3, 1, 2, 4);"},
        {"svg_bogen(0, 0, 1, 2);", "svg_bogen(0, 0, 1, 2, PI);"},
        {"svg_gerade v4;", "svg_gerade(1, 2, 3);"},
    };
    // Both paths are checked. For each case, i == 0 runs the vector form and i == 1 the numbers
    // form, each in its own interpreter.
    for (bool schnell : {true, false})
        for (auto& fall : faelle) {
            std::string aus[2];
            for (int i = 0; i < 2; ++i) {
                Grafik g;
                g.ip.schnellwege = schnell;
                g.fv("v2", {1, 2});
                g.fv("v3", {1, 2, 3});
                g.fv("v4", {1, 2, 3, 4});
                std::string text =
                    std::string("svg_open;") + (i == 0 ? fall.mit_vektor : fall.mit_zahlen);
                // svg_close is appended so the output holds the whole document, including the
                // closing tag.
                EXPECT_EQ(g.los((text + "svg_close;").c_str()), 0)
                    << text << " schnell " << schnell << "\n"
                    << g.prot.str();
                aus[i] = g.aus.str();
            }
            // The vector form must produce exactly what the numbers form produces.
            EXPECT_EQ(aus[0], aus[1]) << fall.mit_vektor << " schnell " << schnell;
            // Guards against two documents matching only because both drew nothing.
            EXPECT_NE(aus[0], KOPF + "</svg>\n") << fall.mit_vektor;
        }
}

// A local name is its own frame slot: the global of the same index is
// another variable (here &1, a text).
TEST(OsraSvg, LocalVectorResolvedThroughTheFrame) {
    // v takes slot 30 and gp slot 31. Inside the functions, p and q are locals whose frame slots
    // hold the caller's vectors.
    Grafik g;
    g.fv("v", {0, 0});
    g.fv("gp", {0, 0, 0});
    ASSERT_EQ(g.los("function zeichne(p) { svg_punkt p; svg_fieber p; }"
                    "function bau(q) { q gleisbau 10; }"
                    "svg_open; zeichne(v); bau(gp); svg_close;"),
              0)
        << g.prot.str();
    // The point and the two-element series come from v through the local p: a single step of 3.7
    // pixels from the centre.
    EXPECT_EQ(g.aus.str(), KOPF + "<circle cx='185.5' cy='185.5' r='1.1' fill='black' />\n"
                                  "<polyline fill='none' stroke-width='1.1' stroke='black' "
                                  "points='185.5,185.5 189.2,185.5 '/>\n</svg>\n");
    // Slot 31 is gp. "q gleisbau 10" inside bau moved it 10 along heading 0, so the global vector
    // reads (10, 0, 0). This shows the local reached the caller's vector rather than the global at
    // the same index.
    EXPECT_EQ(sechs(*variablen[31].fvector()), "10.000000 0.000000 0.000000");
}

// Evaluating an item may close the document; the element then has nowhere
// to go and is refused instead of written into freed memory.
TEST(OsraSvg, DocumentClosedWhileItemsRun) {
    // zu closes the document once t passes 0.5, in the middle of svg_kurve's sampling, and eins
    // keeps the y values valid. The run must fail with the no-document message rather than write
    // after the close.
    Grafik g;
    EXPECT_EQ(g.los("function zu(t) { if (t > 0.5) svg_close; return t; }"
                    "function eins(t) return 1;"
                    "svg_open; svg_kurve(zu, eins, 0, 1, 'zp=0');"),
              1);
    EXPECT_EQ(g.meldung(), "src/osra7237 svg_kurve fehler: kein Dokument offen\n");
}

// A track point is (x, y, heading). A plain number moves straight along the heading. A pair (r,
// angle) turns on an arc of radius r, to the left for "+=" and to the right for "-=". Headings are
// wrapped into [0, 2π): 6.0 + 1.0 = 7.0 becomes 0.716815, and 0.5 − 1.0 becomes 5.783185. Elements
// past the third, like the 9, are left as they are by gleisbau.
TEST(OsraGleisbau, StepsAtSixDecimals) {
    struct {
        FVektor start;
        const char* anw;
        const char* ergebnis;
    } faelle[] = {
        {{0, 0, 0}, "gp += bogen;", "10.000000 10.000000 1.570796"},
        {{0, 0, 0}, "gp += bogen; gp += 10;", "10.000000 20.000000 1.570796"},
        {{0, 0, 0}, "gp += bogen; gp += 10; gp -= bogen;", "20.000000 30.000000 0.000000"},
        {{0, 0, 0}, "gp -= bogen;", "10.000000 -10.000000 4.712389"},
        {{0, 0, 0}, "gp -= 10;", "-10.000000 0.000000 0.000000"},
        {{0, 0, 0}, "gp gleisbau (7/2);", "3.500000 0.000000 0.000000"},
        {{0, 0, 0}, "gp += (10, PI/2);", "10.000000 10.000000 1.570796"},
        {{0, 0, 0}, "gp gleisbau (10, PI/2);", "10.000000 10.000000 1.570796"},
        {{0, 0, 0}, "gp gleisbau bogen;", "10.000000 10.000000 1.570796"},
        {{0, 0, 6.0}, "gp += (1, 1.0);", "0.936402 0.206268 0.716815"},
        {{0, 0, 0.5}, "gp += (1, 0 - 1.0);", "0.958851 0.000000 5.783185"},
        {{1, 2, 0, 9}, "gp gleisbau 1;", "2.000000 2.000000 0.000000 9.000000"},
    };
    for (auto& fall : faelle) {
        Grafik g;
        // gp stays valid after the next fv call, because it refers to the vector object and not to
        // the table slot.
        FVektor& gp = g.fv("gp", fall.start);
        // bogen is radius 10 and a quarter turn. From the origin facing along x, the turn ends at
        // (10, 10) facing π/2.
        g.fv("bogen", {10, 1.5707963267948966});
        ASSERT_EQ(g.los(fall.anw), 0) << fall.anw << g.prot.str();
        EXPECT_EQ(sechs(gp), fall.ergebnis) << fall.anw;
    }
}

// Handed over by "+=", the piece is evaluated once, so its side effects run
// once; the expression has no value.
TEST(OsraGleisbau, PieceEvaluatedOnceAndNoValue) {
    // stueck writes "s" as a side effect. A single "s" in the output proves the piece ran once.
    Grafik g;
    FVektor& gp = g.fv("gp", {0, 0, 0});
    ASSERT_EQ(g.los("function stueck() { $ = 's'; return 10; } gp += stueck();"), 0)
        << g.prot.str();
    EXPECT_EQ(g.aus.str(), "s");
    EXPECT_EQ(sechs(gp), "10.000000 0.000000 0.000000");
    // Using gleisbau as a value is refused: the expression yields nothing to assign.
    EXPECT_EQ(g.los("x = (gp gleisbau 1);"), 1);
    EXPECT_EQ(g.meldung(), "src/osra2223 fehler 0\n");
}

// Each refusal must leave gp at (1, 2, 3). This covers a wrong right side, a left side that is no
// variable, is missing, is an integer, or is too short, and an undefined name inside the pair.
TEST(OsraGleisbau, RefusalsLeaveThePointUnchanged) {
    struct {
        const char* anw;
        const char* meldung;
    } faelle[] = {
        {"gp gleisbau 'a';", "src/osra7635 gleisplus re_arg muss fzahl oder fvector sein\n"},
        {"gp += (10, 'a');", "src/osra7635 gleisplus re_arg muss fzahl oder fvector sein\n"},
        {"gp gleisbau (10, , 1);", "src/osra7635 gleisplus re_arg muss fzahl oder fvector sein\n"},
        {"gp gleisbau kurz;", "src/osra7635 gleisplus re_arg muss fzahl oder fvector sein\n"},
        {"5 gleisbau 10;", "src/osra7626 gpleisbau li_arg keine Var\n"},
        {"gleisbau 10;", "src/osra7624 gleisbau braucht li+re arg\n"},
        {"x gleisbau 10;", "src/osra7638 gleisbau linksarg kein FVECTOR\n"},
        {"kurz gleisbau 10;", "src/osra7639 gleisbau linksarg FVECTOR zu kurz\n"},
        {"gp gleisbau (1, q);", "src/osra614 var 'q' hat ungueltigen typ0\n"},
        // Four elements are no track point for "+=": the vector guard holds.
        {"vier += 10;", "src/osra2203 var vier vor erneutem Allokieren loeschen \n"},
    };
    for (auto& fall : faelle) {
        Grafik g;
        FVektor& gp = g.fv("gp", {1, 2, 3});
        g.fv("kurz", {1});
        g.fv("vier", {1, 2, 3, 4});
        // Makes x an integer variable, for the case where the left side is no float vector.
        ASSERT_EQ(g.los("x = 5;"), 0);
        EXPECT_EQ(g.los(fall.anw), 1) << fall.anw;
        EXPECT_EQ(g.meldung(), fall.meldung) << fall.anw;
        EXPECT_EQ(sechs(gp), "1.000000 2.000000 3.000000") << fall.anw;
    }
}

// Runs a whole program through osra_ausfuehren with no input and returns the fixture's status,
// protocol and output. Unlike Grafik, the failure passes through the full evaluator, so its chain
// of messages is visible.
ToolResult lauf(const std::string& programm) {
    return run_tool([](Parameter& p) { return osra_ausfuehren(p); }, programm, ToolInput::none(),
                    false);
}

// Every word's refusals, each ending the run through the evaluator's chain.
TEST(OsraSvg, RefusalsOfEveryWord) {
    struct {
        const char* programm;
        const char* meldung;
    } faelle[] = {
        // without a document
        {"svg_close;", "src/osra6656 svg_close fehler: kein Dokument offen\n"},
        {"svg_kreuz;", "src/osra6687 svg_kreuz fehler: kein Dokument offen\n"},
        {"svg_punkt(0, 0);", "src/osra6739 svg_punkt fehler: kein Dokument offen\n"},
        {"svg_strecke(0, 0, 1, 1);", "src/osra6796 svg_strecke fehler: kein Dokument offen\n"},
        {"svg_gerade(1, 0);", "src/osra6834 svg_gerade fehler: kein Dokument offen\n"},
        {"svg_rechteck(0, 0, 1, 1);", "src/osra6903 svg_rechteck fehler: kein Dokument offen\n"},
        {"svg_polygon(0, 0);", "src/osra6998 svg_polygon fehler: kein Dokument offen\n"},
        {"svg_winkel(0, 0, 1, 1);", "src/osra7061 svg_winkel fehler: kein Dokument offen\n"},
        {"svg_kreis(0, 0, 1);", "src/osra7098 svg_kreis fehler: kein Dokument offen\n"},
        {"svg_bogen(0, 0, 1);", "src/osra7155 svg_bogen fehler: kein Dokument offen\n"},
        {"function f(t) return t; svg_kurve(f, f, 0, 1);",
         "src/osra7237 svg_kurve fehler: kein Dokument offen\n"},
        {"svg_text(0, 0, 'a');", "src/osra7362 svg_text fehler: kein Dokument offen\n"},
        {"logo_strecke 1;", "src/osra7440 logo_strecke fehler: kein Dokument offen\n"},
        {"logo_bogen(1, 1);", "src/osra7518 logo_bogen fehler: kein Dokument offen\n"},
        {"svg_open; svg_close; svg_close;", "src/osra6656 svg_close fehler: kein Dokument offen\n"},
        // svg_open and svg_close
        {"1 svg_open (1, 2);", "src/osra6609 svg_open fehler: linkes Argument?\n"},
        {"svg_open(1, 2, 3, 4, 5);", "src/osra6625 svg_open zu viele arg\n"},
        {"svg_open(100, 'farbe=rot');", "src/osra6632 svg_open arg fehler '7'\n"},
        {"svg_open(100, , 5);", "src/osra6632 svg_open arg fehler '0'\n"},
        {"svg_open; 1 svg_close;", "src/osra6655 operanden fehler bei svg_close \n"},
        {"svg_open; svg_close '/dev/full';", "src/osra6664 svg_close schreibfehler: /dev/full\n"},
        // svg_kreuz: a spacing that would never end the loop
        {"svg_open; 1 svg_kreuz;", "src/osra6686 svg_kreuz fehler: linkes Argument?\n"},
        {"svg_open; svg_kreuz(0.5);", "src/osra6701 svg_kreuz rechtsoperand fehler\n"},
        {"svg_open; svg_kreuz(0 - 5);", "src/osra6701 svg_kreuz rechtsoperand fehler\n"},
        {"svg_open; svg_kreuz(1/2);", "src/osra6701 svg_kreuz rechtsoperand fehler\n"},
        {"svg_open; svg_kreuz(1, 0.0);", "src/osra6701 svg_kreuz rechtsoperand fehler\n"},
        {"svg_open; svg_kreuz(1, 1 / 0.0);", "src/osra6701 svg_kreuz rechtsoperand fehler\n"},
        {"svg_open; svg_kreuz(5, , 1);", "src/osra6701 svg_kreuz rechtsoperand fehler\n"},
        {"svg_open; svg_kreuz(1, 'a');", "src/osra6701 svg_kreuz rechtsoperand fehler\n"},
        {"svg_open; svg_kreuz(0.0001, 1);", "src/osra6703 svg_kreuz zu viele Teilstriche\n"},
        {"svg_open; svg_kreuz(q);", "src/osra614 var 'q' hat ungueltigen typ0\n"},
        // svg_punkt
        {"svg_open; svg_punkt;", "src/osra6738 svg_punkt fehler: linkes Argument?\n"},
        {"svg_open; svg_punkt(1, 2, 3);", "src/osra6751 svg_punkt arg fehler\n"},
        {"svg_open; svg_punkt(1, 'x');", "src/osra6758 svg_punkt arg fehler\n"},
        {"svg_open; svg_punkt 1;", "src/osra6768 svg_punkt fehler\n"},
        {"svg_open; x = 1; svg_punkt x;", "src/osra6768 svg_punkt fehler\n"},
        {"svg_open; svg_punkt(1, 'sd=2');", "src/osra6770 svg_punkt fehler\n"},
        // svg_strecke
        {"svg_open; 1 svg_strecke (1, 2, 3, 4);",
         "src/osra6795 operanden fehler bei svg_strecke \n"},
        {"svg_open; svg_strecke 5;", "src/osra6795 operanden fehler bei svg_strecke \n"},
        {"svg_open; svg_strecke(1, 2, 3, 4, 5);", "src/osra6808 svg_strecke arg fehler\n"},
        {"svg_open; svg_strecke(1, 2, 'x', 3);", "src/osra6816 svg_strecke arg fehler '7'\n"},
        {"svg_open; svg_strecke(1, 2, 3);", "src/osra6818 svg_strecke arg fehler 3\n"},
        // svg_gerade
        {"svg_open; svg_gerade;", "src/osra6833 operanden fehler bei svg_gerade \n"},
        {"svg_open; svg_gerade 1;", "src/osra6862 svg_gerade fehler\n"},
        {"svg_open; svg_gerade(1, 2, 3, 4);", "src/osra6846 svg_gerade zu viele Zahlen\n"},
        {"svg_open; svg_gerade(1, 'x');", "src/osra6853 svg_gerade arg fehler '7'\n"},
        {"svg_open; svg_gerade(1, 'sd=1');", "src/osra6865 svg_gerade arg fehler 1\n"},
        {"svg_open; svg_gerade(0, 0, 1);", "src/osra6865 svg_gerade arg fehler 3\n"},
        // svg_rechteck
        {"svg_open; svg_rechteck 1;", "src/osra6902 operanden fehler bei svg_rechteck \n"},
        {"svg_open; svg_rechteck(1, 2, 3, 4, 5);", "src/osra6919 svg_rechteck arg fehler\n"},
        {"svg_open; svg_rechteck(1, 2, 3, 'x');", "src/osra6926 svg_rechteck arg fehler\n"},
        {"svg_open; svg_rechteck(1, 2, 3);", "src/osra6928 svg_rechteck arg fehler 3\n"},
        {"svg_open; svg_rechteck(1, 2, 3, q);", "src/osra614 var 'q' hat ungueltigen typ0\n"},
        // svg_polygon
        {"svg_open; svg_polygon 1;", "src/osra6997 operanden fehler1 bei svg_polygon \n"},
        {"svg_open; svg_polygon(1, 2, 3);", "src/osra7016 operanden fehler2 bei svg_polygon \n"},
        {"svg_open; svg_polygon(1, 'sd=1');", "src/osra7022 operanden fehler3 bei svg_polygon \n"},
        {"svg_open; svg_polygon(1, 2, 'x');", "src/osra7045 svg_polygon arg fehler4 7\n"},
        // svg_winkel
        {"svg_open; 1 svg_winkel (1, 2, 3, 4);", "src/osra7060 operanden fehler bei svg_winkel \n"},
        {"svg_open; svg_winkel(1, 2, 3);", "src/osra7063 svg_winkel arg fehler\n"},
        {"svg_open; svg_winkel(1, 2, 3, 4, 5);", "src/osra7074 svg_winkel zu viele Zahlen\n"},
        {"svg_open; svg_winkel(1, 2, 3, 'x');", "src/osra7080 svg_winkel arg fehler '7'\n"},
        {"svg_open; svg_winkel(1, 2, 3, 'sd=1');", "src/osra7082 svg_winkel arg fehler 3\n"},
        // svg_kreis
        {"svg_open; svg_kreis;", "src/osra7097 svg_kreis larg fehler \n"},
        {"svg_open; svg_kreis(1, 2, 3, 4);", "src/osra7110 svg_kreis arg fehler\n"},
        {"svg_open; svg_kreis(1, 2, 'x');", "src/osra7127 svg_kreis arg fehler '7'\n"},
        {"svg_open; svg_kreis 5;", "src/osra7137 svg_kreis operand fehler\n"},
        {"svg_open; svg_kreis(1, 2, 'sd=1');", "src/osra7139 svg_kreis unvollstaendig\n"},
        // svg_bogen
        {"svg_open; 1 svg_bogen (1, 2, 3);", "src/osra7154 svg_bogen larg fehler \n"},
        {"svg_open; svg_bogen;", "src/osra7156 svg_bogen rarg fehler\n"},
        {"svg_open; svg_bogen 5;", "src/osra7158 2 svg_bogen arg fehler\n"},
        {"svg_open; svg_bogen(1, 2);", "src/osra7174 svg_bogen arg fehler\n"},
        {"svg_open; svg_bogen(1, 2, 'x');", "src/osra7177 svg_bogen arg fehler\n"},
        {"svg_open; svg_bogen('x', 1);", "src/osra7191 svg_bogen fehler\n"},
        {"svg_open; svg_bogen(0, 0, 1, 1, 2, 3);", "src/osra7198 svg_bogen arg fehler\n"},
        {"svg_open; svg_bogen(0, 0, 1, 'x');", "src/osra7204 svg_bogen arg fehler\n"},
        // svg_kurve
        {"function f(t) return t; svg_open; 1 svg_kurve (f, f, 0, 1);",
         "src/osra7236 operanden fehler bei svg_kurve \n"},
        {"function f(t) return t; svg_open; svg_kurve(f, f, 0);",
         "src/osra7244 svg_kurve arg fehler\n"},
        {"function f(t) return t; svg_open; svg_kurve(1, f, 0, 1);", "src/osra7248 Kurve fehler\n"},
        {"function f(t) return t; svg_open; svg_kurve(f, 1, 0, 1);", "src/osra7249 Kurve fehler\n"},
        {"function f(t) return t; svg_open; svg_kurve(f, f, 0, 1, 2);",
         "src/osra7255 svg_kurve arg_anz fehler\n"},
        {"function f(t) return t; svg_open; svg_kurve(f, f, 0, 'x');",
         "src/osra7263 svg_kurve arg fehler\n"},
        {"function f(t) return t; svg_open; svg_kurve(f, f, 0, 'zp=1');",
         "src/osra7266 svg_kurve arg fehler 1\n"},
        {"function f(t) return t; svg_open; svg_kurve(f, f, 0, 1, 'zp=1e9');",
         "src/osra7267 svg_kurve zu viele Zwischenpunkte\n"},
        {"function f(t) return t; function s(t) return 'a'; svg_open; svg_kurve(f, s, 0, 1);",
         "src/osra7268 svg_kurve Funktionswert keine Zahl\n"},
        // svg_fieber and svg_text
        {"svg_open; 1 svg_fieber x;", "src/osra7306 operanden fehler bei svg_fieber \n"},
        {"svg_open; svg_fieber 5;", "src/osra7308 svg_fieber arg fehler\n"},
        {"svg_open; svg_fieber(1, 2);", "src/osra7325 fieber fehler\n"},
        {"svg_open; svg_text(1);", "src/osra7361 operanden fehler bei svg_text \n"},
        {"svg_open; svg_text 'a';", "src/osra7361 operanden fehler bei svg_text \n"},
        {"svg_open; svg_text(1, 'a');", "src/osra7382 svg_text arg fehler\n"},
        {"svg_open; svg_text(1, 2, 3);", "src/osra7382 svg_text arg fehler\n"},
        {"svg_open; svg_text('a', 1);", "src/osra7392 svg_text arg fehler\n"},
        {"svg_open; svg_text(1 < 2, 'a');", "src/osra7395 svg_text arg fehler\n"},
        // the turtle
        {"1 logo_start (1, 2);", "src/osra7418 logo_start fehler: Was soll linkes Argument?\n"},
        {"logo_start(1, 2, 3, 4);", "src/osra7420 logo_start arg fehler\n"},
        {"logo_start('a', 1);", "src/osra7420 logo_start arg fehler\n"},
        {"svg_open; logo_strecke;", "src/osra7439 logo_strecke fehler\n"},
        {"svg_open; logo_strecke(1, 2, 3, 4);", "src/osra7450 logo_strecke arg fehler\n"},
        {"svg_open; logo_strecke 'a';", "src/osra7450 logo_strecke arg fehler\n"},
        {"svg_open; logo_strecke(1, 'a');", "src/osra7450 logo_strecke arg fehler\n"},
        {"svg_open; logo_strecke(1, 2, 3);", "src/osra7455 logo_strecke farbe kein Text\n"},
        {"svg_open; logo_bogen 5;", "src/osra7517 logo_bogen fehler\n"},
        {"svg_open; logo_bogen(1, 2, 3, 4, 5);", "src/osra7520 logo_bogen arg fehler\n"},
        {"svg_open; logo_bogen('a', 1);", "src/osra7520 logo_bogen arg fehler\n"},
        {"svg_open; logo_bogen(1, 2, 'a');", "src/osra7520 logo_bogen arg fehler\n"},
        {"svg_open; logo_bogen(1, 2, 3, 4);", "src/osra7528 logo_bogen farbe kein Text\n"},
    };
    // Only the first line is compared exactly. The chain line is only searched for, because lines
    // in between may vary with the depth of the evaluation.
    for (auto& fall : faelle) {
        ToolResult r = lauf(fall.programm);
        EXPECT_EQ(r.status, 1) << fall.programm;
        std::string erste = r.protokoll.substr(0, r.protokoll.find('\n') + 1);
        EXPECT_EQ(erste, fall.meldung) << fall.programm;
        EXPECT_NE(r.protokoll.find("src/osra702 fehler bei wert\n"), std::string::npos)
            << fall.programm;
    }
}

// A failed move leaves the turtle where it stood.
TEST(OsraLogo, FailedMoveKeepsTheTurtle) {
    // logo_start(1, 2, 3) sets the turtle to x 1, y 2, heading 3. Each following move fails, on a
    // colour that is no text or on a closed document, and must not have moved the turtle first.
    Grafik g;
    ASSERT_EQ(g.los("svg_open; logo_start(1, 2, 3);"), 0);
    EXPECT_EQ(g.los("logo_strecke(5, 1, 2);"), 1);
    EXPECT_EQ(g.los("logo_bogen(5, 1, 1, 2);"), 1);
    EXPECT_EQ(g.los("svg_close; logo_strecke 5;"), 1);
    // Slots 27, 28 and 29 are LOGO_X, LOGO_Y and LOGO_W, as Grafik named them.
    EXPECT_EQ(variablen[27].fzahl, 1.0);
    EXPECT_EQ(variablen[28].fzahl, 2.0);
    EXPECT_EQ(variablen[29].fzahl, 3.0);
}

// Every word that reads or moves the coordinate and turtle variables, in
// each of its forms.
const char* const zeichenwoerter[] = {
    "svg_open(200, 200, 100, 100)",
    "svg_open('einheit=3', 'pixel=1')",
    "svg_kreuz",
    "svg_kreuz(5)",
    "svg_punkt(1, 2)",
    "svg_strecke(1, 2, 10, 10)",
    "svg_gerade(1, 1, 10)",
    "svg_gerade(0, 1, 10)",
    "svg_rechteck(1, 2, 10, 20)",
    "svg_polygon(1, 2, 10, 0, 10, 10)",
    "svg_winkel(1, 2, 10, 1)",
    "svg_kreis(1, 2, 10)",
    "svg_bogen(1, 2, 10, 0, 4.0)",
    "svg_kurve(fx, fy, 0, 1, 'zp=1')",
    "svg_fieber v",
    "svg_text(1, 2, 'a')",
    // an empty item keeps the variable as it is
    "logo_start(, 4, 2)",
    "logo_start(3, , 2)",
    "logo_start(3, 4, )",
    "logo_strecke 10",
    "logo_strecke(10, 2)",
    "logo_bogen(10, 1)",
    "logo_bogen(10, 0 - 4)",
    "logo_bogen(10, 1, , 'red')",
};

// Each coordinate and turtle variable, given an integer, draws as the same
// number given as a float, after every word that reads or moves it reads
// back the same, and the move after it starts from there; on both ways. The
// integer sits in another field of the variable than the float, so a word
// that looks at the float alone draws with a stale value, and one that
// writes the float alone leaves a value that the program never reads.
TEST(OsraSvg, CoordinateVariablesOfEitherNumberKind) {
    // For each variable and each word, four runs are made: float or integer value, each on the
    // generic and on the fast path. The run that is float and generic is the reference.
    const struct {
        const char* name;
        const char* wert; // an integer unlike the value the run starts with
    } vars[] = {
        {"BREITE", "150"}, {"HOEHE", "80"}, {"RECHTS", "30"}, {"HOCH", "20"},  {"EINHEIT", "2"},
        {"PIXEL", "2"},    {"STRICH", "1"}, {"LOGO_X", "10"}, {"LOGO_Y", "7"}, {"LOGO_W", "1"},
    };
    // The order of the two lists below puts schnell false with gleit true first, so referenz is
    // filled before any other run compares against it.
    for (const auto& var : vars)
        for (const char* wort : zeichenwoerter) {
            // The float on the generic way is the reference.
            ToolResult referenz;
            for (bool schnell : {false, true})
                for (bool gleit : {true, false}) {
                    const std::string name = var.name;
                    // The same number as an integer ("150") or as a float ("150.0").
                    const std::string wert = var.wert + std::string(gleit ? ".0" : "");
                    // The program prints the variable after the word, then takes one more turtle
                    // step, so a stale or unreadable value shows up in the document or in the
                    // printed text.
                    const ToolResult r =
                        osra_auf_dem_weg("function fx(t) return t * 10; function fy(t) return 5;"
                                         "v Fvector (1, 2, 3); svg_open;" +
                                             name + " = " + wert + "; " + wort + "; $ = " + name +
                                             " + '\\n'; logo_strecke 1; svg_close;",
                                         schnell);
                    SCOPED_TRACE(name + " = " + wert + "; " + wort + (schnell ? "" : ", generic"));
                    // The reference must itself run without any message. Otherwise the other three
                    // runs would be compared against a failure.
                    if (!schnell && gleit) {
                        EXPECT_EQ(r.protokoll, "");
                        EXPECT_EQ(r.status, 0);
                        referenz = r;
                        continue;
                    }
                    EXPECT_EQ(r.ausgabe, referenz.ausgabe);
                    EXPECT_EQ(r.protokoll, referenz.protokoll);
                    EXPECT_EQ(r.status, referenz.status);
                }
        }
}

// A fraction in a coordinate or turtle variable draws as the same number
// given as a float, and reads back the same after every word, on both ways:
// an integer division is the ordinary way to set one (EINHEIT = 1 / 2).
TEST(OsraSvg, CoordinateVariablesHoldingAFraction) {
    // Each fraction, written as an integer division, is paired with its float value: 301 / 2
    // against 150.5.
    const struct {
        const char *name, *bruch, *gleit;
    } vars[] = {
        {"BREITE", "301 / 2", "150.5"}, {"HOEHE", "161 / 2", "80.5"}, {"RECHTS", "61 / 2", "30.5"},
        {"HOCH", "41 / 2", "20.5"},     {"EINHEIT", "5 / 2", "2.5"},  {"PIXEL", "5 / 2", "2.5"},
        {"STRICH", "3 / 4", "0.75"},    {"LOGO_X", "21 / 2", "10.5"}, {"LOGO_Y", "15 / 2", "7.5"},
        {"LOGO_W", "3 / 2", "1.5"},
    };
    // The program prints "float name" so that a fraction and a float of the same value print the
    // same text.
    auto programm = [](const std::string& name, const std::string& wert, const char* wort) {
        return "function fx(t) return t * 10; function fy(t) return 5;"
               "v Fvector (1, 2, 3); svg_open;" +
               name + " = " + wert + "; " + wort + "; $ = float " + name +
               " + '\\n'; logo_strecke 1; svg_close;";
    };
    for (const auto& var : vars)
        for (const char* wort : zeichenwoerter) {
            SCOPED_TRACE(std::string(var.name) + " = " + var.bruch + "; " + wort);
            // The float value on the generic path is the reference for both paths with the
            // fraction.
            const ToolResult referenz =
                osra_auf_dem_weg(programm(var.name, var.gleit, wort), false);
            EXPECT_EQ(referenz.protokoll, "");
            for (bool schnell : {false, true}) {
                const ToolResult r = osra_auf_dem_weg(programm(var.name, var.bruch, wort), schnell);
                EXPECT_EQ(r.ausgabe, referenz.ausgabe) << "schnell " << schnell;
                EXPECT_EQ(r.protokoll, referenz.protokoll) << "schnell " << schnell;
                EXPECT_EQ(r.status, referenz.status) << "schnell " << schnell;
            }
        }
}

// A coordinate or turtle variable that holds no number (a text, a vector, a
// truth value) stops the word that reads it with 6606 before it draws or
// moves: the document and the variable stay as they were. A turtle start
// that leaves the value out does not read it.
TEST(OsraSvg, CoordinateVariableWithoutANumberIsRefused) {
    // Each case sets a variable to text, a vector or a truth value, then runs a word that reads
    // it. The expected message names the word, the variable and its type. The last case has no
    // message, because logo_start with the x left out never reads LOGO_X.
    const struct {
        const char *name, *wert, *wort, *meldung;
    } faelle[] = {
        {"EINHEIT", "'a'", "svg_strecke(1, 2, 10, 10)",
         "src/osra6606 svg_strecke fehler: EINHEIT haelt keine Zahl, typ 4\n"},
        {"BREITE", "v", "svg_kreis(1, 2, 3)",
         "src/osra6606 svg_kreis fehler: BREITE haelt keine Zahl, typ 17\n"},
        {"STRICH", "'0.5'", "svg_punkt(1, 2)",
         "src/osra6606 svg_punkt fehler: STRICH haelt keine Zahl, typ 4\n"},
        {"PIXEL", "(1 == 1)", "svg_kreuz",
         "src/osra6606 svg_kreuz fehler: PIXEL haelt keine Zahl, typ 6\n"},
        {"HOCH", "'a'", "logo_strecke 10",
         "src/osra6606 logo_strecke fehler: HOCH haelt keine Zahl, typ 4\n"},
        {"LOGO_X", "'a'", "logo_strecke 10",
         "src/osra6606 logo_strecke fehler: LOGO_X haelt keine Zahl, typ 4\n"},
        {"LOGO_Y", "v", "logo_bogen(10, 1)",
         "src/osra6606 logo_bogen fehler: LOGO_Y haelt keine Zahl, typ 17\n"},
        {"LOGO_W", "'a'", "logo_bogen(10, 1)",
         "src/osra6606 logo_bogen fehler: LOGO_W haelt keine Zahl, typ 4\n"},
        {"LOGO_X", "'a'", "logo_start(, 4, 2)", ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.name) + " = " + f.wert + "; " + f.wort);
        Grafik g;
        g.fv("v", {1, 2, 3});
        // Opens the document, places the turtle, stores the non-number, and records its type in t
        // before the word runs.
        ASSERT_EQ(g.los((std::string("svg_open; logo_start(1, 2, 3); ") + f.name + " = " + f.wert +
                         "; t = typeof " + f.name + ";")
                            .c_str()),
                  0)
            << g.prot.str();
        // A copy of the document so far, to show that a refused word wrote nothing into it.
        const std::string dokument = *g.ip.svg_stream;
        // The printed type of the variable before the word runs, or "" if printing fails. It is
        // compared with the type after the word.
        const std::string art = g.los("$ = t;") == 0 ? g.aus.str() : "";
        const int32_t st = g.los((std::string(f.wort) + ";").c_str());
        EXPECT_EQ(g.meldung(), f.meldung);
        // A non-empty expected message means the word must fail. An empty one means it must
        // succeed.
        EXPECT_EQ(st, *f.meldung ? 1 : 0);
        if (*f.meldung) {
            EXPECT_EQ(*g.ip.svg_stream, dokument);
        }
        // Clears the output so only the second typeof is compared with art.
        g.aus.str("");
        ASSERT_EQ(g.los((std::string("$ = typeof ") + f.name + ";").c_str()), 0);
        EXPECT_EQ(g.aus.str(), art);
    }
    // The values given are set, the one left out is the program's still.
    Grafik g;
    // The text 'a' is left in LOGO_X, and 4 and 2 are set. The + then joins them as text into
    // "a42".
    ASSERT_EQ(g.los("LOGO_X = 'a'; logo_start(, 4, 2); $ = LOGO_X + LOGO_Y + LOGO_W;"), 0);
    EXPECT_EQ(g.aus.str(), "a42");
}

// Every element in one document, read by a real SVG renderer: it must take
// the file without a complaint and draw something.
TEST(OsraSvg, RealRendererDrawsTheWholeDocument) {
    TempDir dir;
    // Restores the working directory when the test ends, even when an ASSERT returns early, so
    // later tests do not run inside a removed directory.
    struct Zurueck {
        std::filesystem::path alt = std::filesystem::current_path();
        ~Zurueck() { std::filesystem::current_path(alt); }
    } zurueck;
    // The relative names in svg_close land in the temporary directory.
    std::filesystem::current_path(dir.path());
    // One element of every kind, with styles, a UTF-8 text with an entity, and turtle moves,
    // written to alle.svg. An empty document is written to leer.svg as the baseline.
    ToolResult r = lauf("function fx(t) return 10 * t - 15; function fy(t) return t * t * 4 - 20;"
                        "svg_open('encoding=UTF-8');"
                        "svg_kreuz;"
                        "svg_punkt(5, 5, 'sd=1', 'sf=red');"
                        "svg_strecke(0, 0, 40, 30, 'sd=0.5', 'sf=blue');"
                        "svg_gerade(0.5, 10);"
                        "svg_gerade(0, 1, 20);"
                        "svg_rechteck(-40, -40, 20, 10, 'ff=yellow');"
                        "svg_polygon(0, 0, 10, 0, 10, 10, 'ff=#8f8');"
                        "svg_winkel(0, 0, 30, 2.0, 'sf=green');"
                        "svg_kreis(-20, 20, 8, 'ff=none', 'sd=0.4');"
                        "svg_bogen(20, -20, 10, 0, 4.0, 'sf=purple');"
                        "svg_kurve(fx, fy, 0, 3, 'zp=20');"
                        "svg_text(-45, 40, 'Größe &lt;3', 'font-size:12px;fill:black');"
                        "logo_start(-30, -10, 0.5);"
                        "logo_strecke(15, 0.6, 'orange');"
                        "logo_bogen(10, 2.0);"
                        "logo_bogen(10, 0 - 2.0, 0.3, 'gray');"
                        "svg_close 'alle.svg';"
                        "svg_open; svg_close 'leer.svg';");
    ASSERT_EQ(r.status, 0) << r.protokoll;
    ASSERT_EQ(r.protokoll, "");
    for (const char* name : {"alle", "leer"}) {
        // rsvg-convert turns each SVG into a PNG. Its error output goes to a file that must stay
        // empty, so warnings count as failures as well.
        std::string befehl =
            std::string("rsvg-convert -o ") + name + ".png " + name + ".svg 2> " + name + ".err";
        EXPECT_EQ(std::system(befehl.c_str()), 0) << name;
        EXPECT_EQ(TempDir::read(std::string(name) + ".err"), "") << name;
    }
    // An empty picture compresses to almost nothing; the drawn one cannot.
    auto alle = std::filesystem::file_size("alle.png");
    auto leer = std::filesystem::file_size("leer.png");
    EXPECT_GT(leer, 0u);
    // The drawn picture must be more than 2000 bytes larger than the empty one. The SVG is printed
    // on failure for inspection.
    EXPECT_GT(alle, leer + 2000) << TempDir::read("alle.svg");
}

// The drawing reaches the file a name stands for: through a link (which
// stays a link), into a file with a second name (which shows it too), and
// under a name too long for a temporary beside it.
TEST(OsraSvg, CloseWritesTheFileANameStandsFor) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string p = dir.path() + "/";
    // A name of 250 characters, long enough that a temporary name built beside it would not fit.
    const std::string lang(250, 'z');
    dir.file("ziel.svg", "alt");
    // link.svg is a symbolic link to ziel.svg, and zweit.svg is a second hard link to the same
    // file.
    fs::create_symlink("ziel.svg", p + "link.svg");
    fs::create_hard_link(p + "ziel.svg", p + "zweit.svg");
    struct {
        std::string name;
        // Every name listed must show a complete document after the close.
        std::vector<std::string> zeigen; // the names that show the drawing then
    } faelle[] = {
        {"link.svg", {"ziel.svg", "link.svg", "zweit.svg"}},
        {"zweit.svg", {"ziel.svg", "zweit.svg"}},
        {lang, {lang}},
    };
    for (const auto& f : faelle) {
        // Resets the shared file's contents before each case, so a case passes only if its own
        // close wrote the drawing.
        dir.file("ziel.svg", "alt"); // the same file under its names
        ToolResult r = lauf("svg_open; svg_kreuz; svg_close '" + p + f.name + "';");
        ASSERT_EQ(r.status, 0) << f.name << "\n" << r.protokoll;
        for (const std::string& z : f.zeigen) {
            const std::string bild = TempDir::read(p + z);
            EXPECT_NE(bild.find("<svg"), std::string::npos) << f.name << ": " << z;
            EXPECT_NE(bild.find("</svg>"), std::string::npos) << f.name << ": " << z;
        }
    }
    // Writing through the link must not have replaced it with a plain file.
    EXPECT_TRUE(fs::is_symlink(p + "link.svg"));
    // A count of 2 means ziel.svg and zweit.svg are still one file, so the write went into it
    // rather than replacing it under one name.
    EXPECT_EQ(fs::hard_link_count(p + "ziel.svg"), 2u);
    size_t n = 0;
    // Counts every entry in the directory: ziel, link, zweit and the long name make 4, so a
    // temporary left behind would raise the count.
    for (auto& e : fs::directory_iterator(dir.path())) n += (void(e), 1);
    EXPECT_EQ(n, 4u); // no temporary left
}

} // namespace
