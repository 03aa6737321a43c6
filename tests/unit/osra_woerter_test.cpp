// The refusals of the vector, text, mathematics, bit and conversion words with
// their exact protocol lines, the random generator's state between runs, and
// pointer cells freed by their last holder.
#include "osra/ausfuehren.h"
#include "osra/interpreter.h"
#include "osra/kern.h"
#include "osra/wortliste.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

namespace {

// Runs one program text through the tool harness with no input and returns its status, protocol
// and output. The generator test below shows that some interpreter state carries over from one
// call to the next.
ToolResult lauf(const std::string& programm) {
    return run_tool([](Parameter& p) { return osra_ausfuehren(p); }, programm, ToolInput::none(),
                    false);
}

// One refused program and the lines its word writes itself. pruefe appends the evaluator's
// three-line chain to these lines, so a case names only the part that is specific to the word.
struct Ablehnung {
    const char* programm;
    const char* meldungen; // the word's own lines, before the evaluator's chain
};

// Each program fails in its last statement, a top-level expression.
const char* const kette = "src/osra702 fehler bei wert\nsrc/osra533 fehler\nsrc/osra362 fehler\n";
// The line a read of the never-assigned variable y writes before the refusing word adds its own
// line. Cases that use y expect this line first.
const char* const y_fehlt = "src/osra614 var 'y' hat ungueltigen typ0\n";

// Every case must end with status 1 and no output. Its protocol must equal the word's lines
// followed by kette exactly, so a missing, extra or reordered line fails the case, not just a
// wrong first line.
void pruefe(const Ablehnung* faelle, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const Ablehnung& f = faelle[i];
        ToolResult r = lauf(f.programm);
        EXPECT_EQ(r.status, 1) << f.programm;
        EXPECT_EQ(r.protokoll, std::string(f.meldungen) + kette) << f.programm;
        EXPECT_EQ(r.ausgabe, "") << f.programm;
    }
}

// Returns a std::string, so callers keep the result in a named local and pass c_str() into the
// case array. A temporary here would leave the array's pointer dangling before pruefe reads it.
std::string mit_y(const char* rest) {
    return std::string(y_fehlt) + rest;
}

// The vector and pointer words. The cases cover a missing left variable, right operands that are
// absent, undefined, negative or too large, changing the kind of an existing variable, and element
// lists with a member of the wrong kind.
TEST(OsraVektoren, Ablehnungen) {
    // Built before the array because the array only stores their c_str() pointers, and these
    // locals must live until pruefe has run.
    const std::string y6032 = mit_y("src/osra6032 Ivector init: elementfehler\n");
    const std::string y6081 = mit_y("src/osra6081\n");
    // The two very large sizes must be refused with the same line as -1, so the size check runs
    // before any memory is requested.
    const Ablehnung faelle[] = {
        {"Ivector 3;", "src/osra5982 Vector init err ( mit linksarg)\n"},
        {"v Ivector;", "src/osra5982 Vector init err ( mit linksarg)\n"},
        {"v Ivector y;", "src/osra614 var 'y' hat ungueltigen typ0\n"
                         "src/osra5985 Vector Fehler bei rechtsarg 0\n"},
        {"v Ivector -1;", "src/osra5987 Vector Fehler bei rechtsarg 2\n"},
        // Sizes beyond the machine's memory are refused before allocating.
        {"v Ivector 9223372036854775807;", "src/osra5987 Vector Fehler bei rechtsarg 2\n"},
        {"v Svector 4611686018427387904;", "src/osra5987 Vector Fehler bei rechtsarg 2\n"},
        {"x = 1; x Ivector 3;", "src/osra6072 vector init: typwechsel nicht kodiert 1\n"},
        {"v Ivector 3; v Fvector 3;", "src/osra6072 vector init: typwechsel nicht kodiert 15\n"},
        {"v Ivector 'a';", "src/osra6070 vector init: nur izahl oder termlist zulaessig\n"},
        {"v Bvector (1, 1.5);", "src/osra6014 Bvector init: elementfehler\n"},
        {"v Ivector (1, 'a');", "src/osra6034 Ivector init: elementfehler\n"},
        {"v Ivector (1, y);", y6032.c_str()},
        {"v Fvector ('a', 1);", "src/osra6045 Fvector init: elementfehler\n"},
        {"v Rvector (1, 2);", "src/osra6055 Rvector init: elementfehler\n"},
        {"v Svector ('a', 1);", "src/osra6064 Svector init: elementfehler\n"},
        {"s push_back;", "src/osra6078 push_back ohne Argumente\n"},
        {"s = 1; s push_back 'a';", "src/osra6080 push_back fehler !!!\n"},
        {"s Ivector 1; s push_back 'a';", "src/osra6080 push_back fehler !!!\n"},
        {"s Svector 1; s push_back 1;", "src/osra6083 push_back fehler !!!\n"},
        {"s Svector 1; s push_back y;", y6081.c_str()},
        {"clear 5;", "src/osra6280 clear fehler !!!\n"},
        {"s Svector 1; s clear s;", "src/osra6280 clear fehler !!!\n"},
        {"Izahlptr 1;", "src/osra5955 operanden fehler bei Izahlptr \n"},
        {"1 Intptr;", "src/osra5955 operanden fehler bei Izahlptr \n"},
        {"Textptr 1;", "src/osra5963 operanden fehler bei Textptr \n"},
    };
    // std::size on the array passes its case count, so adding a row needs no other change.
    pruefe(faelle, std::size(faelle));
}

// The text words. The number at the end of several lines is part of the word's message, so these
// cases pin it exactly. For example, a text right operand to String is reported as "< 0 0", in the
// same line that a negative length gets.
TEST(OsraTextobjekte, Ablehnungen) {
    const Ablehnung faelle[] = {
        {"a String;", "src/osra6093 String linkes oder rechtes Argument fehlt\n"},
        {"1 String 2;", "src/osra6095 String linkes arg keine Var\n"},
        {"a String -1;", "src/osra6100 String rechtsarg < 0 -1\n"},
        {"a String 'x';", "src/osra6100 String rechtsarg < 0 0\n"},
        {"a String 9223372036854775807;", "src/osra6101 String zu lang 9223372036854775807\n"},
        {"'abc' substr;", "src/osra6132 substr fehler\n"},
        {"'abc' substr ('a', 1);", "src/osra6146 substr fehler !!!\n"},
        {"'abc' substr 'a';", "src/osra6153 substr fehler kein wert 7\n"},
        {"5 substr 1;", "src/osra6130 substr linksarg kein text 2\n"},
        {"'abc' find;", "src/osra6165 find fehler\n"},
        {"5 find 'a';", "src/osra6170 find kein wert 2\n"},
        {"'abc' find (1, 'a');", "src/osra6179 find fehler !!!\n"},
        {"'abc' find 1;", "src/osra6186 find kein wert 2\n"},
        {"x = 5; x erase (0, 1);", "src/osra6204 linksarg fehler bei erase 1\n"},
        {"'abc' erase (0, 1);", "src/osra6204 linksarg fehler bei erase 7\n"},
        {"a = 'abc'; a erase 1;", "src/osra6208 erase arg fehler \n"},
        {"a = 'abc'; a erase (1, 2, 3);", "src/osra6208 erase arg fehler \n"},
        {"a = 'abc'; a erase ('x', 1);", "src/osra6214 erase arg fehler !!!\n"},
        {"a = 'abc'; a erase (1, 'x');", "src/osra6216 erase arg fehler !!!\n"},
        {"x = 5; x append 'a';", "src/osra6233 linksarg fehler bei apppend 1\n"},
        {"a = 'abc'; a append 1;", "src/osra6238 rechtsarg von append kein text 2\n"},
        {"a = 'abc'; a append;", "src/osra6238 rechtsarg von append kein text 0\n"},
        {"x = 5; x resize 1;", "src/osra6250 linksarg fehler bei resize 1\n"},
        {"a = 'abc'; a resize;", "src/osra6252 resize ohne rechtsarg\n"},
        {"a = 'abc'; a resize 'x';", "src/osra6254 resize arg fehler\n"},
        {"a = 'abc'; a resize (1, 2);", "src/osra6254 resize arg fehler\n"},
        {"a = 'abc'; a resize -1;", "src/osra6256 resize laenge < 0 -1\n"},
        {"a = 'abc'; a resize 9223372036854775807;",
         "src/osra6258 resize laenge zu gross 9223372036854775807\n"},
    };
    pruefe(faelle, std::size(faelle));
}

// The mathematics words. Besides missing or mistyped operands, these cases pin the exact-fraction
// limits. Powers, products and quotients whose numerator or denominator would leave 64 bits are
// refused with osra3675, and 0 raised to a negative power is refused with osra3676.
TEST(OsraMathe, Ablehnungen) {
    const std::string y3855 = mit_y("src/osra3855\n");
    const std::string y3898 = mit_y("src/osra3898\n");
    const std::string y7611 = mit_y("src/osra7611 sign auswertungsfehler\n");
    const std::string y3927 = mit_y("src/osra3927\n");
    const std::string y3938 = mit_y("src/osra3938biko operanden fehler\n");
    const std::string y3963 = mit_y("src/osra3963\n");
    // The mal cases show that multiplication and division share one overflow line. The rand cases
    // show that a range whose lower bound lies above its upper bound is refused as empty,
    // including at the int32 limits.
    const Ablehnung faelle[] = {
        {"sin;", "src/osra3617 Operanden fehler bei trigon\n"},
        {"1 sqrt 2;", "src/osra3617 Operanden fehler bei trigon\n"},
        {"cos 'a';", "src/osra3623 Operanden fehler\n"},
        {"pow 2;", "src/osra3644 pow benoetigt rechtsargument\n"},
        {"pow(1, 2, 3);", "src/osra3644 pow benoetigt rechtsargument\n"},
        {"pow('a', 2);", "src/osra3644 pow benoetigt rechtsargument\n"},
        {"2 **;", "src/osra3666 operanden fehler bei hoch \n"},
        {"'a' ** 2;", "src/osra3671larg keine zahl 7\n"},
        {"2 ^ 'a';", "src/osra3673rarg keine zahl 7\n"},
        // Beyond 64 bits, and the reciprocal of 0, have no exact value.
        {"3 ** 40;", "src/osra3675 hoch: ergebnis groesser als 64 bit\n"},
        {"2 ** -64;", "src/osra3675 hoch: ergebnis groesser als 64 bit\n"},
        {"(3/2) ** 41;", "src/osra3675 hoch: ergebnis groesser als 64 bit\n"},
        // (-2)^-63 is -1/2^63: no positive 64-bit denominator holds it.
        {"a = -2; n = -63; a ** n;", "src/osra3675 hoch: ergebnis groesser als 64 bit\n"},
        {"a = -2; a ^ -63;", "src/osra3675 hoch: ergebnis groesser als 64 bit\n"},
        {"a = -2; a tief -63;", "src/osra3675 hoch: ergebnis groesser als 64 bit\n"},
        {"(-4/2) hoch -63;", "src/osra3675 hoch: ergebnis groesser als 64 bit\n"},
        // Nor has a product whose denominator would pass 2^63 (it once
        // wrapped to 0), or a quotient by -2^63 that leaves it 2^63.
        {"(1/4294967296) * (1/4294967296);", "src/osra3675 mal: ergebnis groesser als 64 bit\n"},
        {"(1/2) / LLONG_MIN;", "src/osra3675 mal: ergebnis groesser als 64 bit\n"},
        {"0 ** -1;", "src/osra3676 hoch: Division durch NULL\n"},
        {"0 ** (-1/2);", "src/osra3676 hoch: Division durch NULL\n"},
        {"potenz;", "src/osra3803 potenz ohne operanden \n"},
        {"'a' potenz 2;", "src/osra3812unzulaessiger typ\n"},
        {"2 potenz 'a';", "src/osra3816unzulaessiger typ\n"},
        {"3 wurzel;", "src/osra3824 wurzel ohne rechtsargument\n"},
        {"0 wurzel 8;", "src/osra3842unzulaessiger typ\n"},
        {"'a' wurzel 2.0;", "src/osra3842unzulaessiger typ\n"},
        {"wurzel -4;", "src/osra3846unzulaessiger typ\n"},
        {"-2 wurzel 0;", "src/osra3846unzulaessiger typ\n"},
        {"wurzel 'a';", "src/osra3846unzulaessiger typ\n"},
        {"log 5;", "src/osra3854 log benoetigt zwei operanden\n"},
        {"y log 5;", y3855.c_str()},
        {"mod 5;", "src/osra3874 mod benoetigt zwei operanden\n"},
        {"7 mod 0;", "src/osra3876 mod durch 0\n"},
        {"LLONG_MIN mod -1;", "src/osra3877 mod: ueberlauf\n"},
        {"'a' mod 2;", "src/osra3885unzulaessiger typ\n"},
        {"2.5 mod 'a';", "src/osra3889unzulaessiger typ\n"},
        {"abs;", "src/osra3897 kein gueltiger absaufruf\n"},
        {"abs y;", y3898.c_str()},
        {"abs (1/2);", "src/osra3913unzulaessiger typ\n"},
        {"1 sign 2;", "src/osra7607 operanden fehler bei sign \n"},
        {"sign y;", y7611.c_str()},
        {"sign 'a';", "src/osra7616 sign argument fehler\n"},
        {"5 bino;", "src/osra3926 operanden fehler bei bino \n"},
        {"y bino 1;", y3927.c_str()},
        {"5 bino 6;", "src/osra3930 operanden fehler bei bino \n"},
        {"-1 bino 0;", "src/osra3930 operanden fehler bei bino \n"},
        {"5 bino 2.0;", "src/osra3930 operanden fehler bei bino \n"},
        {"biko(y, 1);", y3938.c_str()},
        {"biko('a', 1);", "src/osra3940biko operanden fehler\n"},
        {"biko(1, 'a');", "src/osra3941biko operanden fehler\n"},
        {"biko(2, 3);", "src/osra3943biko 2 < 3\n"},
        {"'a' biko 1;", "src/osra3948biko operanden fehler\n"},
        {"1 biko 'a';", "src/osra3949biko operanden fehler\n"},
        {"2 biko 3;", "src/osra3951biko 2 < 3\n"},
        {"biko 5;", "src/osra3953biko operanden fehler\n"},
        {"ggt 5;", "src/osra3961 ggt benoetigt zwei operanden\n"},
        {"1 ggt y;", y3963.c_str()},
        {"1.5 ggt 2;", "src/osra3965 ggt benoetigt zwei ganze zahlen\n"},
        {"u Fvector 2; u korrel;", "src/osra3985 operanden fehler bei korrel \n"},
        {"u Fvector 2; w Fvector 3; u korrel w;", "src/osra3994 operanden fehler bei korrel \n"},
        {"u Fvector 2; w Ivector 2; u korrel w;", "src/osra3994 operanden fehler bei korrel \n"},
        {"1 srand 2;", "src/osra4550 Operation srand ohne Linksargumente aufrufen! \n"},
        {"5 rand 4;", "src/osra4560 rand: leerer bereich\n"},
        {"-2147483647 rand -2147483648;", "src/osra4560 rand: leerer bereich\n"},
    };
    // Runs every mathematics case through the same exact-protocol check.
    pruefe(faelle, std::size(faelle));
}

// The bit words. All bl_ words report under the name "bl". A float or a comparison result as an
// operand is refused with osra4028, so only integers are taken.
TEST(OsraBits, Ablehnungen) {
    const std::string y4024 = mit_y("src/osra4024\n");
    const std::string y4025 = mit_y("src/osra4025\n");
    const std::string y4057 = mit_y("src/osra4057\n");
    // not takes a right operand only. A left operand gives the same line as a missing one.
    const Ablehnung faelle[] = {
        {"1 and;", "src/osra4023 operanden fehler bei bl \n"},
        {"y xor 1;", y4024.c_str()},
        {"1 bl_3 y;", y4025.c_str()},
        {"1.0 and 1;", "src/osra4028 operanden fehler bei bl \n"},
        {"1 or (1 < 2);", "src/osra4028 operanden fehler bei bl \n"},
        {"not;", "src/osra4056 operanden fehler bei not \n"},
        {"1 not 2;", "src/osra4056 operanden fehler bei not \n"},
        {"not y;", y4057.c_str()},
        {"not 1.5;", "src/osra4059 operanden fehler bei not \n"},
    };
    pruefe(faelle, std::size(faelle));
}

// The conversion words. Float-to-int refuses a NaN and a value beyond the int64 range (1e19) with
// the same line as a list operand, instead of producing a wrapped integer.
TEST(OsraUmwandlung, Ablehnungen) {
    const std::string y4100 = mit_y("src/osra4100\n");
    const std::string y4309 = mit_y("src/osra4309 int Rechtsargument Fehler\n");
    const std::string y4326 = mit_y("src/osra4326\n");
    const std::string y4442 = mit_y("src/osra4442 int8 Rechtsargument Fehler\n");
    const std::string y4514 = mit_y("src/osra4514\n");
    // Text operands of int8, int16, swap16 and swap32 must have exactly the length the word names.
    // Any other length is refused.
    const Ablehnung faelle[] = {
        {"1 typeofall;", "src/osra4066 operanden fehler bei typeofall \n"},
        {"1 typeof 2;", "src/osra4074 operanden fehler bei typeof \n"},
        {"bin;", "src/osra4099 Operation bin ohne Rechtsargument\n"},
        {"bin y;", y4100.c_str()},
        // A kind the digit words do not take fails instead of passing
        // without a result.
        {"bin 1.5;", "src/osra4101 Operation bin mit unzulaessigem typ 4\n"},
        {"oct;", "src/osra4141 Operation oct ohne Rechtsargument\n"},
        {"oct 1.5;", "src/osra4143 Operation oct mit unzulaessigem typ 4\n"},
        {"hex;", "src/osra4163 Operation hex ohne Rechtsargument\n"},
        {"hex (1/2);", "src/osra4165 Operation hex mit unzulaessigem typ 3\n"},
        {"dec;", "src/osra4202 Operation dec ohne Rechtsargument\n"},
        {"dec 'x'[0];", "src/osra4204 Operation dec mit unzulaessigem typ 6\n"},
        {"int;", "src/osra4306 'int'-Operation ohne Rechtsargument\n"},
        {"1 int 2;", "src/osra4306 'int'-Operation ohne Rechtsargument\n"},
        {"int y;", y4309.c_str()},
        {"int (1, 2);", "src/osra4321 int benoetigt einen rechtsoperanden typ izahl oder fzahl\n"},
        {"int (0.0 / 0.0);",
         "src/osra4321 int benoetigt einen rechtsoperanden typ izahl oder fzahl\n"},
        {"int 1e19;", "src/osra4321 int benoetigt einen rechtsoperanden typ izahl oder fzahl\n"},
        {"float;", "src/osra4328 Operation float ohne Rechtsargument\n"},
        {"1 float 2;", "src/osra4328 Operation float ohne Rechtsargument\n"},
        {"float y;", y4326.c_str()},
        {"float (1, 2);", "src/osra4334 float benoetigt einen rechtsoperanden typ izahl, rzahl, "
                          "fzahl oder text\n"},
        {"float32;", "src/osra4341 Operation float ohne Rechtsargument\n"},
        {"float32 1;", "src/osra4356 float benoetigt einen rechtsoperanden typ fzahl oder text\n"},
        {"float32 'abc';",
         "src/osra4356 float benoetigt einen rechtsoperanden typ fzahl oder text\n"},
        {"zaehler 5;", "src/osra4363 Operation zaehler argument fehler\n"},
        {"1 zaehler (1/2);", "src/osra4363 Operation zaehler argument fehler\n"},
        {"nenner 5;", "src/osra4372 Operation nenner argument fehler\n"},
        {"int8;", "src/osra4439 int8 ohne Links- aber mit Rechtsargument aufrufen!\n"},
        {"int8 y;", y4442.c_str()},
        {"int8 'ab';", "src/osra4464 int8 Rechtsargument int oder text mit len 1 !\n"},
        {"1 int16 2;", "src/osra4471 Operation int16 benoetigt kein Linksargument\n"},
        {"int16;",
         "src/osra4486 int16 benoetigt einen rechtsoperanden typ izahl oder text len 2\n"},
        {"int16 'abc';",
         "src/osra4486 int16 benoetigt einen rechtsoperanden typ izahl oder text len 2\n"},
        {"1 int32 2;", "src/osra4493 Operation int32 benoetigt kein Linksargument\n"},
        {"int32 'ab';", "src/osra4508 int32 benoetigt einen rechtsoperanden typ izahl oder text\n"},
        {"swap16 y;", y4514.c_str()},
        {"1 swap16 'ab';", "src/osra4516 swap16 Aufruf ohne Links- aber mit Rechtsargument!\n"},
        {"swap16 'abc';", "src/osra4525 swap16 benoetigt rechtsoperanden typ text len 2!\n"},
        {"swap32;", "src/osra4533 swap32 Aufruf ohne Links- aber mit Rechtsargument!\n"},
        {"swap32 'ab';", "src/osra4544 swap32 benoetigt rechtsoperanden typ text len 4!\n"},
    };
    pruefe(faelle, std::size(faelle));
}

// A word's operand shape is the table's: every row of one handler carries
// the same, and each shape a word refuses gives the row's message where the
// handler would have run, on both ways through the evaluator alike. The
// symbols are written between literals as the words are, so "1 <;" is the
// comparison without its right operand.
TEST(OsraWoerter, FormAusDerTabelle) {
    // First pass: every row whose handler has a registered Form must carry exactly that Form, and
    // a row whose handler has none must have an empty shape. Rows sharing a handler therefore
    // cannot disagree.
    for (const WortZeile& z : wort_tabelle()) {
        // A null result means the handler declares no operand shapes.
        const Form* f = form_von(z.handler);
        if (!f) {
            EXPECT_TRUE(z.form.leer()) << z.wort;
            continue;
        }
        // Four shapes per word. EXPECT_STREQ accepts two null texts as equal, so shapes that are
        // allowed compare too.
        for (size_t g = 0; g < 4; ++g) {
            EXPECT_EQ(z.form.bei[g].nr, f->bei[g].nr) << z.wort << " " << g;
            EXPECT_STREQ(z.form.bei[g].text, f->bei[g].text) << z.wort << " " << g;
        }
    }
    // The parser builds no node with operands on both sides of "++" or "--".
    const std::string ungebaut[] = {"1 ++ 1;", "1 -- 1;"};
    // Counts the shapes actually run, so the final check fails if every row were skipped.
    size_t geprueft = 0;
    for (const WortZeile& z : wort_tabelle()) {
        // Words with an empty shape check their operands themselves. FormUeberBeideSeiten covers
        // those.
        if (z.form.leer()) continue;
        const std::string w = z.wort;
        // In the order of Gestalt: none, right only, left only, both.
        const std::string formen[4] = {w + ";", w + " 1;", "1 " + w + ";", "1 " + w + " 1;"};
        // Index g follows formen: none, right only, left only, both. This is the same order as
        // bei[] in the table.
        for (size_t g = 0; g < 4; ++g) {
            const Formfehler& m = z.form.bei[g];
            // A null text marks a shape the word accepts, so there is nothing to refuse. The two
            // "++"/"--" forms are skipped because the parser never produces them.
            if (!m.text || std::find(std::begin(ungebaut), std::end(ungebaut), formen[g]) !=
                               std::end(ungebaut))
                continue;
            SCOPED_TRACE(formen[g]);
            // r[0] is the run on one way through the evaluator and r[1] the run on the other,
            // chosen by the second argument of osra_auf_dem_weg.
            ToolResult r[2];
            for (int schnell = 0; schnell < 2; ++schnell)
                r[schnell] = osra_auf_dem_weg(formen[g], schnell);
            // The message text follows the number directly, so any leading space comes from the
            // table text itself. For example, number 2487 with text " operanden fehlen bei kleiner
            // \n" gives "src/osra2487 operanden fehlen bei kleiner \n" plus the chain.
            const std::string erwartet = "src/osra" + std::to_string(m.nr) + m.text + kette;
            // Only r[1] is compared with the expected text. r[0] is then required to match r[1] in
            // protocol, output and status, so both ways refuse alike.
            EXPECT_EQ(r[1].protokoll, erwartet);
            EXPECT_EQ(r[1].status, 1);
            EXPECT_EQ(r[0].protokoll, r[1].protokoll);
            EXPECT_EQ(r[0].ausgabe, r[1].ausgabe);
            EXPECT_EQ(r[0].status, r[1].status);
            ++geprueft;
        }
    }
    // Guards against a table in which no row has a refusable shape.
    EXPECT_GT(geprueft, 0u);
}

// Shapes whose message depends on both sides, or that a word checks in two
// steps (the left operand first, then the right): each gives its own line.
TEST(OsraWoerter, FormUeberBeideSeiten) {
    // Words that check their operands in their own code, outside the table's shapes. Each case
    // pins the line for one side missing or present. len, summe and svg_bogen give different lines
    // for a left operand present and a right operand absent.
    const Ablehnung faelle[] = {
        {"1 len;", "src/osra2783 len darf kein linksarg haben\n"},
        {"len;", "src/osra2785 len muss ein rechtsarg haben\n"},
        {"1 summe;", "src/osra2998 summe mit  links  operand!\n"},
        {"summe;", "src/osra3000 summe ohne rechts operand!\n"},
        {"1 melodie 'c';", "src/osra6416 ERR: melodie hat Linksargument!\n"},
        {"melodie1;", "src/osra6513 melodie benoetigt rechtsargument\n"},
        {"1 svg_bogen;", "src/osra7154 svg_bogen larg fehler \n"},
        {"svg_bogen;", "src/osra7156 svg_bogen rarg fehler\n"},
        {"1 datum;", "src/osra5724 'jetzt' benoetigt keine argumente !!!\n"},
        {"potenz;", "src/osra3803 potenz ohne operanden \n"},
        {"++;", "src/osra2713 ++/-- operator benoetigt links oder rechtsargument\n"},
        {"1 <;", "src/osra2487 operanden fehlen bei kleiner \n"},
        {"|| 1;", "src/osra2623 operanden fehler bei ODER\n"},
    };
    // Checked like the other groups: exact lines, then the chain, status 1 and no output.
    pruefe(faelle, std::size(faelle));
}

// Every word of these groups is bound to its own handler.
TEST(OsraWoerter, AlleGebunden) {
    // Every word of the groups tested above, including the symbolic operators and each bl_
    // variant.
    const char* const woerter[] = {
        "**",       "^",         "hoch",    "tief",    "sin",     "cos",     "tan",       "asin",
        "acos",     "atan",      "ld",      "lg",      "ln",      "exp",     "sqrt",      "potenz",
        "wurzel",   "pow",       "log",     "mod",     "abs",     "sign",    "ggt",       "bino",
        "biko",     "korrel",    "srand",   "rand",    "not",     "and",     "nand",      "or",
        "nor",      "xor",       "nxor",    "bl_0",    "bl_1",    "bl_2",    "bl_3",      "bl_4",
        "bl_5",     "bl_6",      "bl_7",    "bl_8",    "bl_9",    "bl_a",    "bl_10",     "bl_b",
        "bl_11",    "bl_c",      "bl_12",   "bl_d",    "bl_13",   "bl_e",    "bl_14",     "bl_f",
        "bl_15",    "typeofall", "typeof",  "hex",     "oct",     "bin",     "dec",       "int",
        "float",    "zaehler",   "nenner",  "float32", "int8",    "int16",   "int32",     "swap16",
        "swap32",   "Bvector",   "Ivector", "Fvector", "Rvector", "Svector", "push_back", "clear",
        "Izahlptr", "Intptr",    "Textptr", "String",  "substr",  "find",    "erase",     "append",
        "resize",
    };
    // A linear search over the whole table. When a word appears in several rows, the last matching
    // row is the one checked, because z is overwritten on each match.
    for (const char* w : woerter) {
        const WortZeile* z = nullptr;
        for (const WortZeile& zeile : wort_tabelle())
            if (std::strcmp(zeile.wort, w) == 0) z = &zeile;
        // ASSERT, not EXPECT, because the next line dereferences z.
        ASSERT_NE(z, nullptr) << w;
        EXPECT_NE(z->handler, nullptr) << w;
    }
}

// The generator goes on where the last run left it.
TEST(OsraZufall, ZustandBleibtZwischenLaeufen) {
    // The first run seeds the generator with 1 and takes one value. The second run does not seed,
    // so its values show the state the first run left behind.
    ToolResult a = lauf("s = srand 1; a = rand; $ = a + \"\\n\";");
    ToolResult b = lauf("a = rand; b = 1 rand 6; $ = a + \" \" + b + \"\\n\";");
    EXPECT_EQ(a.ausgabe, "41\n");
    // "1 rand 6" gives 5, which lies inside the range 1 to 6.
    EXPECT_EQ(b.ausgabe, "18467 5\n");
}

// A cell made once per line must not outlive the variable that held it.
TEST(OsraZeiger, ZelleStirbtMitIhremLetztenHalter) {
    // Drives the interpreter directly, without the tool harness. Its protocol goes to prot so a
    // failed step prints what the interpreter wrote.
    Interpreter ip;
    std::ostringstream prot;
    ip.protokoll = &prot;
    // Thirty empty slots in the global variable table. The test reads back() and relies on p
    // landing in the last slot, which the type check after the first statement confirms.
    variablen.assign(30, Var());
    // Parses one statement with get_anw and evaluates its term with wert. Both must return 0.
    auto rechne = [&](const char* text) {
        const char* c = text;
        Anw a;
        Term r;
        ASSERT_EQ(ip.get_anw(c, a), 0) << prot.str();
        ASSERT_EQ(ip.wert(a.term, &r), 0) << prot.str();
    };
    rechne("p = Izahlptr;");
    ASSERT_EQ(variablen.back().typ, V_IZAHLPTR);
    // A weak_ptr observes the cell without owning it, so expired() becomes true exactly when the
    // last shared owner lets go.
    std::weak_ptr<void> zelle = variablen.back().obj;
    // Assigning a new Textptr to p replaces the variable's obj. The old Izahlptr cell must then
    // have no owner left.
    rechne("p = Textptr;");
    EXPECT_TRUE(zelle.expired());
    std::weak_ptr<void> text = variablen.back().obj;
    // The same statement again must also free the previous text cell, not keep one cell per
    // evaluation of the line.
    rechne("p = Textptr;");
    EXPECT_TRUE(text.expired());
    // Only the replaced cell is freed. The cell p now holds is still there.
    EXPECT_FALSE(variablen.back().obj == nullptr);
    // Empties the global variable table and releases programmspeicher, so later tests in the
    // process do not see these variables or their program memory.
    variablen.clear();
    programmspeicher.freigeben();
}

} // namespace
