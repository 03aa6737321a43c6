// The interpreter's tables and error chains: fraction arithmetic (also
// against an exact model at the edges of 64 bits), the word table (rows,
// duplicates, handlers), the conversions between values and
// variables, scanner and parser messages whose text quotes the program, and
// the variable table between runs.
#include "osra/bruch.h"
#include "osra/ausfuehren.h"
#include "osra/interpreter.h"
#include "osra/kern.h"
#include "osra/wortliste.h"
#include "platform/stapel.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <functional>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct BruchFall {
    std::optional<Bruch> ergebnis;
    int64_t z, n; // n 0: no result, the exact value does not fit
};

std::optional<Bruch> gekuerzt(int64_t z, int64_t n) {
    Bruch b;
    if (!Bruch::passt_128(z, n, b)) return std::nullopt;
    return b;
}

TEST(Bruch, ArithmetikKuerztUndSetztVorzeichenNachOben) {
    const BruchFall faelle[] = {
        {Bruch(2, 4) + Bruch(1, 4), 3, 4},
        {Bruch(1, 2) - Bruch(3, 4), -1, 4},
        {Bruch(1, 2) - Bruch(1, 2), 0, 1},
        {3 / Bruch(-2, 5), -15, 2},
        {Bruch(3, 4) / 2, 3, 8},
        {Bruch(3, 4) / -3, -1, 4},
        {Bruch(), 0, 1},
        {Bruch(2000000000000001, 2) + Bruch(0, 1), 2000000000000001, 2},
        {gekuerzt(6, -4), -3, 2},
        {gekuerzt(0, 7), 0, 1},
        {gekuerzt(0, 0), 0, 1},
        {gekuerzt(7, 0), 0, 0},
        // Exact 128-bit intermediates: the product of two large fractions
        // reduces before it is narrowed.
        {Bruch(INT64_MAX, 2) * Bruch(2, INT64_MAX), 1, 1},
        {Bruch(INT64_MIN, 3) + Bruch(0, 1), INT64_MIN, 3},
        // A denominator of -2^63 moves its sign up only where the value
        // still fits; 2^63 itself is no denominator and no positive numerator.
        {gekuerzt(2, INT64_MIN), -1, INT64_MIN / -2},
        {gekuerzt(1, INT64_MIN), 0, 0},
        {gekuerzt(INT64_MIN, -1), 0, 0},
        {gekuerzt(INT64_MIN, 1), INT64_MIN, 1},
        {1 / Bruch(INT64_MIN, 1), 0, 0},
        {Bruch(1, 2) / INT64_MIN, 0, 0},
        {Bruch(INT64_MIN, 3) / -2, INT64_MIN / -2, 3},
        {Bruch(1, 3) - Bruch(INT64_MIN, 1), 0, 0},
        {Bruch(-1, 1) - Bruch(INT64_MIN, 1), INT64_MAX, 1},
        {Bruch(INT64_MIN, 1) * Bruch(-1, 1), 0, 0},
    };
    for (const BruchFall& f : faelle) {
        ASSERT_EQ(f.ergebnis.has_value(), f.n != 0) << f.z << "/" << f.n;
        if (!f.ergebnis) continue;
        EXPECT_EQ(f.ergebnis->zaehler, f.z);
        EXPECT_EQ(f.ergebnis->nenner, f.n);
    }
    EXPECT_EQ(Bruch::ggt(12, 18), 6);
    EXPECT_EQ(Bruch::ggt(5, 0), 5);
    EXPECT_EQ(Bruch::ggt(0, 0), 0);
}

TEST(Wortliste, JedesWortEinmalMitHandlerUndRang) {
    std::set<std::string> gesehen;
    for (const WortZeile& z : wort_tabelle()) {
        ASSERT_NE(z.wort, nullptr);
        EXPECT_TRUE(gesehen.insert(z.wort).second) << "doppelt: " << z.wort;
        bool wort = std::isalpha(static_cast<unsigned char>(z.wort[0]));
        if (wort) {
            EXPECT_EQ(z.rang, 9u) << z.wort;
            EXPECT_NE(z.handler, nullptr) << z.wort;
        } else if (std::string(z.wort) != ",") {
            EXPECT_NE(z.handler, nullptr) << z.wort;
        }
    }
    // The symbols are tried in row order: a two-character operator must come
    // before its one-character prefix.
    const std::vector<WortZeile>& tabelle = wort_tabelle();
    for (size_t i = 0; i < tabelle.size(); ++i)
        for (size_t j = i + 1; j < tabelle.size(); ++j) {
            std::string a = tabelle[i].wort, b = tabelle[j].wort;
            if (!std::isalpha(static_cast<unsigned char>(a[0])) && b.size() > a.size()) {
                EXPECT_NE(b.compare(0, a.size(), a), 0) << a << " vor " << b;
            }
        }
    // The scanner stops trying symbols at the first word: a symbol joined
    // after it would never match.
    bool wort_gesehen = false;
    for (const WortZeile& z : tabelle) {
        bool wort = std::isalpha(static_cast<unsigned char>(z.wort[0]));
        EXPECT_TRUE(wort || !wort_gesehen) << z.wort << " steht hinter einem Wort";
        wort_gesehen = wort_gesehen || wort;
    }
    const WortZeile* z = finde_wort("bl_a", 4);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->subcode, 10);
    EXPECT_EQ(finde_wort("tief", 4)->subcode, 1);
    EXPECT_EQ(finde_wort("tag", 3)->handler, &wort::tag);
    EXPECT_EQ(finde_wort("Sin", 3), nullptr);
}

struct TestHandle : Handle {};

// A value of the kind, every field it reads distinct from a fresh record's.
Term wert_der_art(uint32_t term_typ) {
    Term t;
    t.term_typ = term_typ;
    switch (wert_ort(term_typ)) {
    case O_IZAHL:
        t.izahl = -7;
        break;
    case O_BOOL:
        t.izahl = 5; // true, but not 1
        break;
    case O_RZAHL:
        t.rzahl = Bruch(3, 4);
        break;
    case O_FZAHL:
        t.fzahl = 2.5;
        break;
    case O_BYTE:
        t.byte = 0xE4;
        break;
    case O_TEXT:
        t.text = "ein Text, laenger als jeder kurze Puffer";
        break;
    case O_IZAHLPTR:
        t.obj = std::make_shared<int64_t>(42);
        break;
    case O_TEXTPTR:
        t.obj = std::make_shared<std::string>("zelle");
        break;
    default:
        if (term_typ == NLHANDLE || term_typ == VEKOHANDLE || term_typ == RDIRHANDLE)
            t.obj = std::make_shared<TestHandle>();
        else
            t.obj = std::make_shared<IVektor>(3, 1);
        break;
    }
    return t;
}

// The field the kind keeps its value in, equal in both.
void gleicher_wert(const Term& a, const Term& b, uint32_t term_typ) {
    switch (wert_ort(term_typ)) {
    case O_IZAHL:
    case O_BOOL:
        EXPECT_EQ(a.izahl, b.izahl) << term_typ;
        break;
    case O_RZAHL:
        EXPECT_EQ(a.rzahl.zaehler, b.rzahl.zaehler) << term_typ;
        EXPECT_EQ(a.rzahl.nenner, b.rzahl.nenner) << term_typ;
        break;
    case O_FZAHL:
        EXPECT_EQ(a.fzahl, b.fzahl) << term_typ;
        break;
    case O_BYTE:
        EXPECT_EQ(a.byte, b.byte) << term_typ;
        break;
    case O_TEXT:
        EXPECT_EQ(a.text, b.text) << term_typ;
        break;
    default:
        EXPECT_EQ(a.obj.get(), b.obj.get()) << term_typ;
        break;
    }
}

// Every kind a variable holds goes in by assignment and comes out by a
// read with its value; a read lends (the variable keeps its text and obj),
// a truth value is stored as 1 and read as an integer, a cell is read
// through.
TEST(WertUndVariable, ZuweisungUndLesenJederArt) {
    for (const ArtPaar& p : art_paare) {
        const Term quelle = wert_der_art(p.term_typ);
        Term t = quelle;
        Var v;
        ASSERT_TRUE(in_variable<ablage_zuweisung>(v, t)) << p.term_typ;
        EXPECT_EQ(v.typ, p.var_typ);
        EXPECT_EQ(v.hat_vektor(), ist_vektor(p.var_typ)) << p.term_typ;
        Term gelesen;
        ASSERT_TRUE(als_wert<lesart_variable>(gelesen, v)) << p.term_typ;
        switch (p.ort) {
        case O_BOOL:
            EXPECT_EQ(gelesen.term_typ, static_cast<uint32_t>(IZAHL));
            EXPECT_EQ(gelesen.izahl, 1);
            break;
        case O_IZAHLPTR:
            EXPECT_EQ(gelesen.term_typ, static_cast<uint32_t>(IZAHL));
            EXPECT_EQ(gelesen.izahl, 42);
            break;
        case O_TEXTPTR:
            EXPECT_EQ(gelesen.term_typ, static_cast<uint32_t>(TEXT));
            EXPECT_EQ(gelesen.text, "zelle");
            break;
        default:
            EXPECT_EQ(gelesen.term_typ, p.term_typ);
            gleicher_wert(gelesen, quelle, p.term_typ);
            break;
        }
        Term nochmal;
        ASSERT_TRUE(als_wert<lesart_variable>(nochmal, v));
        EXPECT_EQ(nochmal.text, gelesen.text) << p.term_typ;
        EXPECT_EQ(nochmal.obj.get(), gelesen.obj.get()) << p.term_typ;
        EXPECT_EQ(v.obj.get(), quelle.obj.get()) << p.term_typ;
    }
}

// A call's argument into its slot and the slot handed back as the call's
// value give every kind the way lets through unchanged, a truth value as it
// was; a kind it refuses leaves the slot as it was.
TEST(WertUndVariable, ArgumentUndRueckgabeGebenJedeArtZurueck) {
    for (const ArtPaar& p : art_paare) {
        const Term quelle = wert_der_art(p.term_typ);
        for (bool rueckgabe : {false, true}) {
            Term t = quelle;
            Var slot;
            slot.als_zahl(9);
            const bool genommen = rueckgabe ? in_variable<ablage_rueckgabe>(slot, t)
                                            : in_variable<ablage_argument>(slot, t);
            const uint32_t arten = rueckgabe ? ablage_rueckgabe.arten : ablage_argument.arten;
            EXPECT_EQ(genommen, (arten >> p.term_typ & 1u) != 0) << p.term_typ;
            if (!genommen) {
                EXPECT_EQ(slot.typ, static_cast<uint32_t>(V_IZAHL)) << p.term_typ;
                EXPECT_EQ(slot.izahl, 9) << p.term_typ;
                EXPECT_EQ(t.obj.get(), quelle.obj.get()) << p.term_typ;
                continue;
            }
            Term zurueck;
            ASSERT_TRUE(als_wert<lesart_rueckgabe>(zurueck, slot)) << p.term_typ;
            EXPECT_EQ(zurueck.term_typ, p.term_typ);
            gleicher_wert(zurueck, quelle, p.term_typ);
            // Handed over, not shared: the ended call keeps nothing.
            EXPECT_EQ(slot.obj.get(), nullptr) << p.term_typ;
        }
    }
}

// Whatever a variable held, a number or a text given to it afterwards
// keeps a vector for the guard of "=" and lets a cell, list or handle go;
// each vector reads only under its own kind, and delete lets it go.
TEST(WertUndVariable, ObjNebenDerArtIstNurDerBehalteneVektor) {
    for (const ArtPaar& p : art_paare) {
        if (p.ort < O_OBJ) continue;
        const Term quelle = wert_der_art(p.term_typ);
        Term t = quelle;
        Var v;
        ASSERT_TRUE(in_variable<ablage_zuweisung>(v, t)) << p.term_typ;
        const bool vektor = ist_vektor(p.var_typ);
        const void* gehalten[] = {v.gehaltener_bvektor(), v.gehaltener_ivektor(),
                                  v.gehaltener_rvektor(), v.gehaltener_fvektor(),
                                  v.gehaltener_svektor()};
        for (uint32_t k = V_BVECTOR; k <= V_SVECTOR; ++k)
            EXPECT_EQ(gehalten[k - V_BVECTOR], k == p.var_typ ? quelle.obj.get() : nullptr)
                << p.term_typ << " " << k;
        v.als_text() = "t";
        EXPECT_EQ(v.typ, static_cast<uint32_t>(V_TEXT));
        EXPECT_EQ(v.hat_vektor(), vektor) << p.term_typ;
        EXPECT_EQ(v.obj.get(), vektor ? quelle.obj.get() : nullptr) << p.term_typ;
        EXPECT_EQ(v.gehaltener_svektor(), nullptr) << p.term_typ;
        v.als_zahl(3);
        EXPECT_EQ(v.hat_vektor(), vektor) << p.term_typ;
        v.loeschen();
        EXPECT_EQ(v.typ, static_cast<uint32_t>(V_NONE));
        EXPECT_FALSE(v.hat_vektor()) << p.term_typ;
        EXPECT_EQ(quelle.obj.use_count(), 1) << p.term_typ; // quelle alone
    }
}

// The edges of both ways: kinds no variable holds (also numbers past the
// last kind), an unset variable, a cell or vector that is not there.
TEST(WertUndVariable, VerweigerteArtenLassenBeideSeitenStehen) {
    for (uint32_t k : {static_cast<uint32_t>(NONE), static_cast<uint32_t>(CHAR),
                       static_cast<uint32_t>(OPERATION), static_cast<uint32_t>(AUFRUF),
                       static_cast<uint32_t>(FUNKTION), static_cast<uint32_t>(VARIABLE),
                       static_cast<uint32_t>(SCANMUSTER), 30u, 31u, 32u, 1000u}) {
        Term t;
        t.term_typ = k;
        t.text = "bleibt";
        Var v;
        v.als_text() = "alt";
        EXPECT_FALSE(in_variable<ablage_zuweisung>(v, t)) << k;
        EXPECT_FALSE(in_variable<ablage_argument>(v, t)) << k;
        EXPECT_FALSE(in_variable<ablage_rueckgabe>(v, t)) << k;
        EXPECT_EQ(v.text, "alt");
        EXPECT_EQ(t.text, "bleibt");
    }
    // An assignment needs the vector or cell it is to hold.
    for (uint32_t k : {static_cast<uint32_t>(SVECTOR), static_cast<uint32_t>(TEXTPTR),
                       static_cast<uint32_t>(TERMLIST)}) {
        Term t;
        t.term_typ = k;
        Var v;
        v.als_zahl(9);
        EXPECT_FALSE(in_variable<ablage_zuweisung>(v, t)) << k;
        EXPECT_EQ(v.typ, static_cast<uint32_t>(V_IZAHL));
        EXPECT_EQ(v.izahl, 9);
    }
    // A variable's kind is one it can hold: an unset one, or a cell whose
    // obj went.
    const auto gehalten = [](uint32_t term_typ, std::shared_ptr<void> obj) {
        Var v;
        Term t;
        t.term_typ = term_typ;
        t.obj = std::move(obj);
        EXPECT_TRUE(in_variable<ablage_zuweisung>(v, t)) << term_typ;
        return v;
    };
    for (uint32_t k : {static_cast<uint32_t>(NONE), static_cast<uint32_t>(IZAHLPTR),
                       static_cast<uint32_t>(TEXTPTR)}) {
        Var v;
        if (k == IZAHLPTR) v = gehalten(k, std::make_shared<int64_t>(1));
        if (k == TEXTPTR) v = gehalten(k, std::make_shared<std::string>("z"));
        v.obj.reset();
        Term t;
        t.term_typ = BYTE;
        EXPECT_FALSE(als_wert<lesart_variable>(t, v)) << k;
        EXPECT_FALSE(als_wert<lesart_rueckgabe>(t, v)) << k;
        EXPECT_EQ(t.term_typ, static_cast<uint32_t>(BYTE));
    }
    // A cell or handle is no call's value.
    for (uint32_t k : {static_cast<uint32_t>(NLHANDLE), static_cast<uint32_t>(IZAHLPTR)}) {
        Var v = gehalten(k, std::make_shared<int64_t>(1));
        Term t;
        EXPECT_FALSE(als_wert<lesart_rueckgabe>(t, v)) << k;
        EXPECT_NE(v.obj.get(), nullptr);
    }
}

// One run as a table cell: the output, then "!" and the number of the
// first message (the whole chain is compared between the two paths).
std::string zelle(const ToolResult& r) {
    std::string z;
    for (unsigned char c : r.ausgabe) {
        if (c >= 0x20 && c < 0x7f) {
            z += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            z += buf;
        }
    }
    if (!r.protokoll.empty()) {
        z += r.status ? "!" : "?";
        for (size_t i = 8;
             i < r.protokoll.size() && std::isdigit(static_cast<unsigned char>(r.protokoll[i]));
             ++i)
            z += r.protokoll[i];
    } else if (r.status) {
        z += "!";
    }
    return z;
}

// What a variable reads as after a word gave it a kind, by what it held
// before: its value, its kind, its length, its first element, whether "="
// is refused while a vector is held (2203), and whether delete frees it for
// a new value. Globals and the slots of a call alike, on both paths.
TEST(WertUndVariable, WoerterSetzenDieArtUeberJedemVorwert) {
    TempDir dir;
    const std::string datei = dir.file("zeilen.txt", "eins\nzwei\n");
    const std::string ahnen = dir.file("ahnen.txt", "A\t\t\nB\tA\t\n");
    const std::string vorwerte[][2] = {
        {"nichts", ""},
        {"zahl", "@ = 7;"},
        {"text", "@ = 'alt';"},
        {"bvector", "delete @; @ Bvector 2;"},
        {"ivector", "delete @; @ Ivector 2;"},
        {"rvector", "delete @; @ Rvector 2;"},
        {"fvector", "delete @; @ Fvector 2;"},
        {"svector", "delete @; @ Svector 2;"},
        {"liste", "@ = (1, 2);"},
        {"zelle", "@ = Izahlptr;"},
        {"rdir", "@ = Rdir '" + dir.path() + "';"},
    };
    // A word gives "@" its kind; the row's third field names the variable
    // "@" stands for. A predefined one holds a text at the start, so a
    // vector goes in after a delete.
    const std::string index = dir.file("index.txt", "0\tk\n");
    const std::string titel = dir.file("titel.txt", "1 k\n2 a\n\n");
    const std::string woerter[][3] = {
        {"zuweisung", "@ = 5;", "x"},
        {"getfile", "@ getfile '" + datei + "';", "x"},
        {"agetfile", "n = @ agetfile '" + datei + "';", "x"},
        {"scanf", "r = 'ab cd' scanf ([@] ' ');", "x"},
        {"split", "n = @ split (',', 'a,b,c');", "x"},
        {"getenv", "putenv 'VUMO_ARTEN=ev'; @ getenv 'VUMO_ARTEN';", "x"},
        {"nl", "h = '" + titel + "' nldat '" + index + "'; r = h nl 'k';", "TA"},
        {"String", "@ String 3;", "x"},
        {"summe", "s = summe(@, 2, 1);", "x"},
        {"len", "len (@, 3);", "x"},
        {"Veko", "n = @ Veko '" + ahnen + "';", "x"},
        {"Ivector", "@ Ivector 1;", "x"},
        {"Svector", "@ Svector 1;", "x"},
        {"delete", "delete @;", "x"},
    };
    const char* lesen[] = {
        "$ = @;",    "$ = typeof @;", "$ = len @;",
        "$ = @[0];", "@ = 1; $ = @;", "delete @; @ = 2; $ = @;",
    };
    // A row names one earlier value, or "alle", "vektoren" (the five vector
    // kinds) or "andere" (every other); a later row overrides an earlier.
    struct Zeile {
        const char* wort;
        const char* vorwert;
        std::vector<std::string> zellen; // in the order of lesen
    };
    const Zeile erwartet[] = {
        {"zuweisung", "andere", {"5", "IZAHL", "!2871", "!2269", "1", "2"}},
        {"zuweisung", "vektoren", {"!2203", "!2203", "!2203", "!2203", "!2203", "!2203"}},
        {"getfile", "andere", {"eins\\x0azwei\\x0a", "TEXT", "10", "e", "1", "2"}},
        {"getfile", "vektoren", {"eins\\x0azwei\\x0a", "TEXT", "10", "e", "!2203", "2"}},
        {"agetfile", "alle", {"eins\\x0azwei\\x0a", "SVECTOR", "2", "eins\\x0a", "!2203", "2"}},
        {"scanf", "andere", {"ab", "TEXT", "2", "a", "1", "2"}},
        {"scanf", "vektoren", {"!4987", "!4987", "!4987", "!4987", "!4987", "!4987"}},
        {"split", "alle", {"abc", "SVECTOR", "3", "a", "!2203", "2"}},
        {"getenv", "andere", {"ev", "TEXT", "2", "e", "1", "2"}},
        {"getenv", "vektoren", {"ev", "TEXT", "2", "e", "!2203", "2"}},
        {"nl", "andere", {"1 k\\x0a2 a\\x0a\\x0a", "TEXT", "9", "1", "1", "2"}},
        {"nl", "vektoren", {"1 k\\x0a2 a\\x0a\\x0a", "TEXT", "9", "1", "!2203", "2"}},
        {"String", "andere", {"", "TEXT", "3", "", "1", "2"}},
        {"String", "vektoren", {"", "TEXT", "3", "", "!2203", "2"}},
        {"String", "text", {"alt", "TEXT", "3", "a", "1", "2"}},
        {"summe", "andere", {"1", "IZAHL", "!2871", "!2269", "1", "2"}},
        {"summe", "vektoren", {"1", "IZAHL", "!2871", "!2269", "!2203", "2"}},
        {"len", "andere", {"!2837", "!2837", "!2837", "!2837", "!2837", "!2837"}},
        {"len", "bvector", {"", "BVECTOR", "3", "!2119", "!2203", "2"}},
        {"len", "text", {"alt", "TEXT", "3", "a", "1", "2"}},
        {"len", "ivector", {"000", "IVECTOR", "3", "0", "!2203", "2"}},
        {"len", "rvector", {"0/10/10/1", "RVECTOR", "3", "0/1", "!2203", "2"}},
        {"len", "fvector", {"000", "FVECTOR", "3", "0", "!2203", "2"}},
        {"len", "svector", {"", "SVECTOR", "3", "", "!2203", "2"}},
        {"Veko", "alle", {"!2119", "ELSE", "2", "!2269", "1", "2"}},
        {"Ivector", "alle", {"!6072", "!6072", "!6072", "!6072", "!6072", "!6072"}},
        {"Ivector", "nichts", {"0", "IVECTOR", "1", "0", "!2203", "2"}},
        {"Svector", "alle", {"!6072", "!6072", "!6072", "!6072", "!6072", "!6072"}},
        {"Svector", "nichts", {"", "SVECTOR", "1", "", "!2203", "2"}},
        {"delete", "alle", {"!614", "!614", "!2871", "!614", "1", "2"}},
    };
    const auto vektor_vorwert = [](const std::string& name) {
        return name.size() == 7 && name.compare(1, 6, "vector") == 0;
    };
    std::map<std::pair<std::string, std::string>, const std::vector<std::string>*> soll;
    for (const Zeile& z : erwartet)
        for (const auto& v : vorwerte) {
            const std::string g = z.vorwert;
            if (g == v[0] || g == "alle" || (g == "vektoren" && vektor_vorwert(v[0])) ||
                (g == "andere" && !vektor_vorwert(v[0])))
                soll[{z.wort, v[0]}] = &z.zellen;
        }
    for (const auto& w : woerter)
        for (const auto& v : vorwerte) {
            const auto s = soll.find({w[0], v[0]});
            ASSERT_NE(s, soll.end()) << w[0] << " ueber " << v[0];
            for (size_t k = 0; k < std::size(lesen); ++k) {
                std::string rumpf = v[1] + " " + w[1] + " " + lesen[k];
                for (size_t i; (i = rumpf.find('@')) != std::string::npos;)
                    rumpf.replace(i, 1, w[2]);
                for (bool lokal : {false, true}) {
                    const std::string programm =
                        lokal ? "function f() { " + rumpf + " } f();" : rumpf;
                    const ToolResult generisch = osra_auf_dem_weg(programm, false);
                    const ToolResult schnell = osra_auf_dem_weg(programm, true);
                    EXPECT_EQ(zelle(generisch), s->second->at(k)) << programm;
                    EXPECT_EQ(schnell.ausgabe, generisch.ausgabe) << programm;
                    EXPECT_EQ(schnell.protokoll, generisch.protokoll) << programm;
                    EXPECT_EQ(schnell.status, generisch.status) << programm;
                }
            }
        }
}

ToolResult lauf(const std::string& programm, const ToolInput& ein = ToolInput::none()) {
    return run_tool([](Parameter& p) { return osra_ausfuehren(p); }, programm, ein, false);
}

struct Fall {
    const char* name;
    const char* programm;
    const char* ausgabe;
    const char* protokoll;
    int status;
};

// A null protocol stands for a run stopped at the stack limit.
void pruefe(const Fall& f) {
    auto r = lauf(f.programm);
    EXPECT_EQ(r.ausgabe, f.ausgabe) << f.name;
    if (f.protokoll) {
        EXPECT_EQ(r.protokoll, f.protokoll) << f.name;
    } else {
        EXPECT_NE(r.protokoll.find("src/osra708"), std::string::npos) << f.name;
    }
    EXPECT_EQ(r.status, f.status) << f.name;
}

TEST(OsraFehler, KettenVonInnenNachAussen) {
    const Fall faelle[] = {
        {"leer", "", "", "src/osra259Keine Anweisungen gefunden 1\n", 1},
        {"nur prolog", "prolog $ = 1;", "", "src/osra272Keine Anweisungen gefunden 2\n", 1},
        {"ungueltiges zeichen", "x = 1 # 2;", "",
         "src/osra1715 ungueltiges zeichen '# 2;'\nsrc/osra1001 get_tok fehler\n"
         "src/osra977 fehler\nsrc/osra268 fehler \n",
         1},
        {"offener kommentar", "x = 1;  /* offen", "",
         "src/osra1715 ungueltiges zeichen '  /* offen'\nsrc/osra719 fehler\nsrc/osra268 fehler \n",
         1},
        {"offener kommentar ohne blanks", "x = 1;/* offen", "",
         "src/osra1715 ungueltiges zeichen '/* offen'\nsrc/osra719 fehler\nsrc/osra268 fehler \n",
         1},
        {"text nicht zu", "$ = 'abc", "",
         "src/osra1920Ende Quotierung ' fehlt 'abc\nsrc/osra1387 fehler\n"
         "src/osra1001 get_tok fehler\nsrc/osra977 fehler\nsrc/osra268 fehler \n",
         1},
        {"zweiter punkt", "x = 1.2.3;", "",
         "src/osra1818Fehler in Zahl 1.2.3;\nsrc/osra1380 fehler\nsrc/osra1001 get_tok fehler\n"
         "src/osra977 fehler\nsrc/osra268 fehler \n",
         1},
        {"exponent ohne ziffer", "x = 1ea;", "",
         "src/osra1826Fehler in Zahl 1ea;\nsrc/osra1380 fehler\nsrc/osra1001 get_tok fehler\n"
         "src/osra977 fehler\nsrc/osra268 fehler \n",
         1},
        {"zahl zu gross", "x = 99999999999999999999;", "",
         "src/osra1830Fehler in Zahl 99999999999999999999;\nsrc/osra1380 fehler\n"
         "src/osra1001 get_tok fehler\nsrc/osra977 fehler\nsrc/osra268 fehler \n",
         1},
        {"parameter ohne komma", "function g(a b, c) return a + b + c; $ = g(1, 2, 3);", "6", "",
         0},
        {"parameterliste zeichen", "function g(a; b) return a;", "",
         "src/osra872 ungueltiges Zeichen in Parameterliste '; b) return a;'\nsrc/osra268 fehler "
         "\n",
         1},
        {"aufruf vor deklaration", "$ = f(1);\nfunction f(a) return a;", "",
         "src/osra1201 get_term fehler\n2: f\n3: tok_typ 16\n4: 1\n5: tok_typ 17\n"
         "src/osra1098 fehler\nsrc/osra1028 fehler $ = f(1);\nfunction f(a) return a;\n"
         "src/osra977 fehler\nsrc/osra268 fehler \n",
         1},
        {"a ++ b", "a = 1; b = 2; a ++ b;", "",
         "src/osra1201 get_term fehler\n0: a\n1: tok_typ 7\n2: b\nsrc/osra1028 fehler a ++ b;\n"
         "src/osra977 fehler\nsrc/osra268 fehler \n",
         1},
        {"block offen", "{ x = 1;", "",
         "src/osra928 schweifklammer_zu fehlt\nsrc/osra268 fehler \n", 1},
        {"klammer zu am anfang", "}", "",
         "src/osra915 unerwartetes Zeichen '}' \nsrc/osra268 fehler \n", 1},
        {"if ohne zweig", "if (1)", "",
         "src/osra716 Anweisung fehlt am Textende\nsrc/osra741 fehler\nsrc/osra268 fehler \n", 1},
        {"function im rumpf", "function f(a) { function g(b) return b; return a; }", "",
         "src/osra826 function in einem Funktionsrumpf nicht erlaubt\n"
         "src/osra936 fehler { function g(b) return b; return a; }\nsrc/osra870 fehler\n"
         "src/osra268 fehler \n",
         1},
        {"parameterliste offen", "function f(a, b", "",
         "src/osra871 Parameterliste nicht geschlossen\nsrc/osra268 fehler \n", 1},
        {"variable ohne wert", "$ = nie;", "",
         "src/osra614 var 'nie' hat ungueltigen typ0\nsrc/osra1991 zuweisungslieferant fehler\n"
         "src/osra702 fehler bei wert\nsrc/osra533 fehler\nsrc/osra362 fehler\n",
         1},
        {"nur deklariert", "function f; $ = f();", "",
         "src/osra656 function f ist deklariert, aber nicht definiert\n"
         "src/osra1991 zuweisungslieferant fehler\nsrc/osra702 fehler bei wert\n"
         "src/osra533 fehler\nsrc/osra362 fehler\n",
         1},
        {"if mit float", "if (2.5) $ = 1;", "", "src/osra511 typ fehler 4\nsrc/osra362 fehler\n",
         1},
        {"if mit byte", "if ('\\xc8'[0]) $ = 'ja';", "ja", "", 0},
        {"text index zu gross", "$ = 'abc'[3];", "",
         "src/osra2261 indexfehler 3 abc\nsrc/osra702 fehler bei wert\n"
         "src/osra1991 zuweisungslieferant fehler\nsrc/osra702 fehler bei wert\n"
         "src/osra533 fehler\nsrc/osra362 fehler\n",
         1},
        {"negativer index", "s = 'abc'; s[-1] = 'x';", "",
         "src/osra2018 indexfehler -1 ausserhalb des Textes\nsrc/osra702 fehler bei wert\n"
         "src/osra533 fehler\nsrc/osra362 fehler\n",
         1},
        {"plusgleich auf text", "x = 5; x = 'a'; x += 1;", "",
         "src/osra2242 plusgleich nur mit I- oder FZAHL \nsrc/osra702 fehler bei wert\n"
         "src/osra533 fehler\nsrc/osra362 fehler\n",
         1},
        {"ungleich brueche", "x = 1/2 != 1/3;", "",
         "src/osra2481 Operanden fehler bei ungleich \nsrc/osra702 fehler bei wert\n"
         "src/osra1991 zuweisungslieferant fehler\nsrc/osra702 fehler bei wert\n"
         "src/osra533 fehler\nsrc/osra362 fehler\n",
         1},
        {"nicht auf float", "x = !2.5;", "",
         "src/osra2646 Operanden fehler bei NICHT\nsrc/osra702 fehler bei wert\n"
         "src/osra1991 zuweisungslieferant fehler\nsrc/osra702 fehler bei wert\n"
         "src/osra533 fehler\nsrc/osra362 fehler\n",
         1},
        {"kleiner nennt typen", "x = 'ab' < 1;", "",
         "src/osra2510 Operanden fehler bei kleiner 7 2\nsrc/osra702 fehler bei wert\n"
         "src/osra1991 zuweisungslieferant fehler\nsrc/osra702 fehler bei wert\n"
         "src/osra533 fehler\nsrc/osra362 fehler\n",
         1},
        {"bool plus eins", "x = (1 < 2) + 1;", "",
         "src/osra3403 operanden fehler bei plus 10\nsrc/osra702 fehler bei wert\n"
         "src/osra1991 zuweisungslieferant fehler\nsrc/osra702 fehler bei wert\n"
         "src/osra533 fehler\nsrc/osra362 fehler\n",
         1},
        {"inkrement auf float", "f = 1.5; f++;", "",
         "src/osra2729 f ist keine izahl\nsrc/osra702 fehler bei wert\nsrc/osra533 fehler\n"
         "src/osra362 fehler\n",
         1},
        {"top return kein int", "return 'a';", "",
         "src/osra420 fehler in work_anw bei return bei wert\nsrc/osra362 fehler\n", 1},
        {"return typ im block", "function f() { return f; } x = f();", "",
         "src/osra450 fehler in work_anw bei return mit typ 12\n"
         "src/osra1991 zuweisungslieferant fehler\nsrc/osra702 fehler bei wert\n"
         "src/osra533 fehler\nsrc/osra362 fehler\n",
         1},
        {"rekursion ohne ende", "function f(n) return f(n + 1); x = f(1);", "", nullptr, 1},
        {"rekursion in einer summe", "function f(n) return f(n + 1) + 1; x = f(1);", "", nullptr,
         1},
        {"prolog break leckt nicht", "prolog break; $ = 'x';", "x", "", 0},
        {"prolog return ueberspringt", "prolog return 3; $ = 'x'; epilog $ = 'e';", "e", "", 3},
    };
    for (const Fall& f : faelle) pruefe(f);
}

// Each form of a term fails with its own message, and the chain names every
// form it passed through on the way out.
TEST(OsraFehler, JedeTermformMeldetIhreKette) {
    const Fall faelle[] = {
        {"klammer zu frueh", "x = ([1)];", "",
         "src/osra1048 Klammerfehler \n"
         "src/osra1098 fehler\n"
         "src/osra1028 fehler x = ([1)];\n"
         "src/osra977 fehler\n"
         "src/osra268 fehler \n",
         1},
        {"klammer offen", "$ = 1; (1;", "",
         "src/osra1053 Klammerfehler \n"
         "src/osra1028 fehler (1;\n"
         "src/osra977 fehler\n"
         "src/osra268 fehler \n",
         1},
        {"kein operand", "$ = .;", "",
         "src/osra1077 fehler\n"
         "src/osra1098 fehler\n"
         "src/osra1028 fehler $ = .;\n"
         "src/osra977 fehler\n"
         "src/osra268 fehler \n",
         1},
        {"klammer ohne ende", "$ = (1;", "",
         "src/osra1246 Klammerfehler\n"
         "src/osra1082 fehler 10\n"
         "src/osra1028 fehler $ = (1;\n"
         "src/osra977 fehler\n"
         "src/osra268 fehler \n",
         1},
        {"praefix ohne operand", "$ = - .;", "",
         "src/osra1077 fehler\n"
         "src/osra1116 fehler\n"
         "src/osra1098 fehler\n"
         "src/osra1028 fehler $ = - .;\n"
         "src/osra977 fehler\n"
         "src/osra268 fehler \n",
         1},
        {"zuweisung am ende", "$ . = -;", "",
         "src/osra1201 get_term fehler\n"
         "0: $\n"
         "1: tok_typ 25\n"
         "src/osra1132 fehler\n"
         "src/osra1028 fehler $ . = -;\n"
         "src/osra977 fehler\n"
         "src/osra268 fehler \n",
         1},
        {"postfix ohne operand", "$ . ++;", "",
         "src/osra1201 get_term fehler\n"
         "0: $\n"
         "1: tok_typ 25\n"
         "src/osra1148 fehler\n"
         "src/osra1028 fehler $ . ++;\n"
         "src/osra977 fehler\n"
         "src/osra268 fehler \n",
         1},
        {"basis kein operand", "$ = . [1];", "",
         "src/osra1077 fehler\n"
         "src/osra1172 fehler \n"
         "src/osra1098 fehler\n"
         "src/osra1028 fehler $ = . [1];\n"
         "src/osra977 fehler\n"
         "src/osra268 fehler \n",
         1},
        {"basis leer", "$ = ()[1];", "",
         "src/osra1174 fehler \n"
         "src/osra1098 fehler\n"
         "src/osra1028 fehler $ = ()[1];\n"
         "src/osra977 fehler\n"
         "src/osra268 fehler \n",
         1},
        {"index kein operand", "a = 'x'; $ = a[.];", "",
         "src/osra1077 fehler\n"
         "src/osra1176 fehler \n"
         "src/osra1098 fehler\n"
         "src/osra1028 fehler $ = a[.];\n"
         "src/osra977 fehler\n"
         "src/osra268 fehler \n",
         1},
        {"index leer", "a = 'x'; $ = a[];", "",
         "src/osra1178 fehler \n"
         "src/osra1098 fehler\n"
         "src/osra1028 fehler $ = a[];\n"
         "src/osra977 fehler\n"
         "src/osra268 fehler \n",
         1},
        {"aufruf ohne klammer", "function f(a) return a; $ = f 1;", "",
         "src/osra1190 fehler\n"
         "src/osra1098 fehler\n"
         "src/osra1028 fehler $ = f 1;\n"
         "src/osra977 fehler\n"
         "src/osra268 fehler \n",
         1},
        {"argument kein operand", "function f(a) return a; $ = f(.);", "",
         "src/osra1077 fehler\n"
         "src/osra1279 fehler\n"
         "src/osra1098 fehler\n"
         "src/osra1028 fehler $ = f(.);\n"
         "src/osra977 fehler\n"
         "src/osra268 fehler \n",
         1},
        {"argumente verdreht", "function f(a) return a; $ = f()();", "",
         "src/osra1295 Klammerfehler \n"
         "src/osra1098 fehler\n"
         "src/osra1028 fehler $ = f()();\n"
         "src/osra977 fehler\n"
         "src/osra268 fehler \n",
         1},
        {"liste mit punkt", "$ = 1, .;", "",
         "src/osra1077 fehler\n"
         "src/osra1279 fehler\n"
         "src/osra1098 fehler\n"
         "src/osra1028 fehler $ = 1, .;\n"
         "src/osra977 fehler\n"
         "src/osra268 fehler \n",
         1},
    };
    for (const Fall& f : faelle) pruefe(f);
}

// Loops whose condition, body and step all run on fast paths still stop at
// the step limit the fuzz target sets: the step counts.
TEST(OsraLauf, SchnelleSchleifeHaeltAnDerSchrittgrenze) {
    for (const char* programm :
         {"for (i = 0; i < 10; i++) i--;", "s = 0; for (i = 0; i < 10; s++) s += 0;"}) {
        Parameter p;
        std::ostringstream prot, aus;
        p.protokoll = &prot;
        p.aus_stream = &aus;
        p.steuerstring = programm;
        Ausfuehrung wie;
        wie.schritt_grenze = 1000;
        EXPECT_EQ(osra_ausfuehren(p, wie), 1) << programm;
        EXPECT_EQ(prot.str().rfind("src/osra709 Schrittgrenze erreicht\nsrc/osra500 fehler\n", 0),
                  0u)
            << programm << prot.str();
    }
}

// Nodes count nothing of their own: rounds, calls and the rounds of summe
// do, so every program that runs without end stops at the limit, with the
// same bytes on both ways through the evaluator.
TEST(OsraLauf, SchrittgrenzeZaehltRundenAufrufeUndSummen) {
    for (const char* programm : {
             "for (i = 0; i >= 0; i++) ;",
             "for (i = 0; i >= 0; ) { }",
             "function f(n) return f(n + 1); x = f(1);",
             "function f(n) return f(n) + f(n); x = f(1);",
             "function f(n) return f(f(n + 1)); x = f(1);",
             "function f(n) return n; for (i = 0; f(i) >= 0; i++) ;",
             "function f(n) { n++; return f(n) - 1; } $ = f(1);",
             "x = summe(i = 0, i >= 0, i);",
             "x = summe(i, 2000000000, i);",
         }) {
        ToolResult r[2];
        for (int schnell = 0; schnell < 2; ++schnell)
            r[schnell] = osra_auf_dem_weg(programm, schnell, 300);
        EXPECT_EQ(r[1].status, 1) << programm;
        EXPECT_EQ(r[1].protokoll.rfind("src/osra709 Schrittgrenze erreicht\n", 0), 0u)
            << programm << r[1].protokoll;
        EXPECT_EQ(r[0].protokoll, r[1].protokoll) << programm;
        EXPECT_EQ(r[0].ausgabe, r[1].ausgabe) << programm;
        EXPECT_EQ(r[0].status, r[1].status) << programm;
    }
}

// Recursion without end through calls bound as integer calls (an argument,
// a sum of calls, a call returned) ends at the stack guard on both ways; the
// depth it reaches depends on the way's own frames, so only the head of the
// protocol is compared.
TEST(OsraLauf, RekursionOhneEndeHaeltAmStapelBeideWege) {
    for (const char* programm : {
             "function f(n) return f(f(n + 1)); x = f(1);",
             "function f(n) { if (n < 0) return 0; return f(n + 1) - f(n); } $ = f(1);",
             "function f; function g(n) return f(n); function f(n) return g(n + 1) + 1; x = f(1);",
         })
        for (bool schnell : {false, true}) {
            auto r = osra_auf_dem_weg(programm, schnell);
            EXPECT_EQ(r.status, 1) << programm << " schnell " << schnell;
            EXPECT_EQ(
                r.protokoll.rfind("src/osra708 Verschachtelung zu tief, Stapel erschoepft\n", 0),
                0u)
                << programm << " schnell " << schnell;
            EXPECT_EQ(r.ausgabe, "") << programm;
        }
}

// A term nested 25000 levels deep, each level one operator before a bracket,
// parses, binds and evaluates to the same bytes on both ways; a million
// levels end at the stack guard of the parser, before either way is bound,
// with no output.
TEST(OsraLauf, TiefVerschachtelteTermeBisZumStapelBeideWege) {
    struct Fall {
        const char* ebene;
        const char* innen;
        const char* ausgabe;
    };
    const Fall faelle[] = {
        {"1 + (", "1", "25001"},
        {"2 * (", "0", "0"},
        {"-(", "1", "1"},
        {"sin (", "1", "0.0109526"},
    };
    auto verschachtelt = [](const Fall& f, size_t ebenen) {
        std::string p = "x = ";
        for (size_t i = 0; i < ebenen; ++i) p += f.ebene;
        p += f.innen;
        p.append(ebenen, ')');
        return p + "; $ = x;";
    };
    for (const Fall& f : faelle) {
        ToolResult r[2];
        for (int schnell = 0; schnell < 2; ++schnell)
            r[schnell] = osra_auf_dem_weg(verschachtelt(f, 25000), schnell);
        EXPECT_EQ(r[0].ausgabe, f.ausgabe) << f.ebene;
        EXPECT_EQ(r[0].protokoll, "") << f.ebene;
        EXPECT_EQ(r[0].status, 0) << f.ebene;
        EXPECT_EQ(r[1].ausgabe, r[0].ausgabe) << f.ebene;
        EXPECT_EQ(r[1].protokoll, r[0].protokoll) << f.ebene;
        EXPECT_EQ(r[1].status, r[0].status) << f.ebene;
    }
    const ToolResult tief = osra_auf_dem_weg(verschachtelt(faelle[2], 1000000), true);
    EXPECT_EQ(tief.status, 1);
    EXPECT_EQ(tief.protokoll.rfind("src/osra708 Verschachtelung zu tief, Stapel erschoepft\n"
                                   "src/osra1116 fehler\n",
                                   0),
              0u);
    EXPECT_EQ(tief.ausgabe, "");
}

// Every shape of program text costs its parse steps and its protocol in
// proportion to its length: each shape at n pieces against a quarter of them
// (a parse that walks a range once per level grows sixteen times). Shapes
// the depth limit stops end with 708 and its chain as well. Both ways give
// the same bytes.
TEST(OsraParser, JedeFormKostetLinearInIhrerLaenge) {
    struct Form {
        const char* name;
        const char *kopf, *stueck, *mitte, *zu, *fuss;
    };
    const Form formen[] = {
        {"nicht-kette", "x = ", "! ", "1", "", "; $ = x;"},
        {"minus-kette", "x = ", "- ", "1", "", "; $ = x;"},
        {"wort-kette", "x = ", "abs ", "1", "", "; $ = x;"},
        {"summe", "x = 0", " + 1", "", "", "; $ = x;"},
        {"verbinden", "$ = ''", " + 'a'", "", "", ";"},
        {"liste", "x = 0", ", 1", "", "", "; $ = len x;"},
        {"nachgestellt", "x = y", " ++", "", "", ";"},
        {"zuweisungen", "x", " = 1", "", "", "; $ = x;"},
        {"klammern", "x = ", "(1 + ", "1", ")", "; $ = x;"},
        {"ifs", "", "if (1) { ", "x = 1;", " }", " $ = x;"},
        {"fors", "", "for (;0;) { ", "x = 1;", " }", " $ = 'f';"},
        {"bloecke", "", "{ ", "x = 1;", " }", " $ = x;"},
        {"bloecke-fehler", "", "{ ", "x = (;", " }", ""},
        {"ifs-fehler", "", "if (1) { ", "x = ];", " }", ""},
        // Many names of each table, each looked up where the scanner meets
        // it: a walk over the table in place of its index costs a
        // comparison per name it passes.
        {"namen", "", "a_ = 1; ", "", "", "$ = 'n';"},
        {"namen-und-woerter", "", "a_ = abs 1; ", "", "", "$ = 'w';"},
        {"muster-namen", "", "r = 'a' scanf ([m_]); ", "", "", "$ = 'm';"},
        {"funktionen", "", "function f_() return 1; ", "", "", "$ = 'f';"},
        {"aufrufe", "", "function f_() return 1; x = f_(); ", "", "", "$ = x;"},
        {"lokale", "function g() { ", "a_ = 1; ", "", "", "} $ = 'l';"},
        {"muster-lokale", "function g() { ", "r = 'a' scanf ([m_]); ", "", "", "} $ = 'l';"},
        // Brackets that do not nest pair by pair, counted kind by kind.
        {"verdreht-im-nest", "x = ", "(1 + ", "([)]", ")", "; $ = x;"},
        {"nest-dann-verdreht", "x = ", "(", "1", ")", " + [(]); $ = x;"},
        {"summe-dann-verdreht", "x = (0", " + 1", ")", "", " + ([)]; $ = x;"},
        {"listen-verdreht", "x = ", "(1, ", "[(])", ")", "; $ = x;"},
        {"index-dann-verdreht", "x = ", "a[", "1", "]", " + ([)]; $ = x;"},
    };
    auto programm = [](const Form& f, size_t n) {
        std::string p = f.kopf;
        for (size_t i = 0; i < n; ++i) {
            std::string st = f.stueck;
            // Names of their own where the shape is many names.
            for (size_t u; (u = st.find('_')) != std::string::npos;)
                st.replace(u, 1, std::to_string(i));
            p += st;
        }
        p += f.mitte;
        for (size_t i = 0; i < n; ++i) p += f.zu;
        return p + f.fuss;
    };
    struct Lauf {
        ToolResult r;
        uint64_t schritte;
    };
    auto laufen = [](const std::string& text, bool schnell) {
        Lauf l{};
        l.r = run_tool(
            [&](Parameter& p) {
                Ausfuehrung wie;
                wie.schnellwege = schnell;
                const int st = osra_ausfuehren(p, wie);
                l.schritte = wie.parse_schritte;
                return st;
            },
            text, ToolInput::none(), false);
        return l;
    };
    const size_t n = 8000;
    // The results themselves, where the shape has one.
    const std::map<std::string, std::string> ausgaben = {
        {"nicht-kette", "1"},  {"minus-kette", "1"}, {"summe", "8000"},
        {"liste", "8001"},     {"klammern", "8001"}, {"ifs", "1"},
        {"bloecke", "1"},      {"namen", "n"},       {"namen-und-woerter", "w"},
        {"muster-namen", "m"}, {"aufrufe", "1"},     {"verbinden", std::string(n, 'a')},
    };
    for (const Form& f : formen) {
        SCOPED_TRACE(f.name);
        const Lauf gross = laufen(programm(f, n), false);
        const Lauf klein = laufen(programm(f, n / 4), false);
        EXPECT_LT(gross.schritte, 5 * klein.schritte);
        EXPECT_LT(gross.r.protokoll.size(), 5 * klein.r.protokoll.size() + 100);
        const Lauf schnell = laufen(programm(f, n), true);
        EXPECT_EQ(schnell.r.ausgabe, gross.r.ausgabe);
        EXPECT_EQ(schnell.r.protokoll, gross.r.protokoll);
        EXPECT_EQ(schnell.r.status, gross.r.status);
        EXPECT_EQ(schnell.schritte, gross.schritte);
        if (ausgaben.count(f.name)) {
            EXPECT_EQ(schnell.r.ausgabe, ausgaben.at(f.name));
        }
    }
}

// A parse tree written out node by node (kind, scope, number, text, word, the
// operands, the pieces of a list or call): two parses that split a term
// anywhere differently write different texts.
void baum_schreiben(const Term* t, std::string& s) {
    if (!t) {
        s += '.';
        return;
    }
    s += '(' + std::to_string(t->term_typ) + ' ' + std::to_string(t->lokal) + ' ' +
         std::to_string(t->izahl) + " '" + t->text + "' " +
         std::to_string(reinterpret_cast<uintptr_t>(t->handler)) + ' ';
    baum_schreiben(t->larg, s);
    baum_schreiben(t->rarg, s);
    if ((t->term_typ == TERMLIST || t->term_typ == AUFRUF) && t->obj)
        for (const Term& e : *t->termlist()) baum_schreiben(&e, s);
    s += ')';
}

void anw_schreiben(const Anw* a, std::string& s) {
    if (!a) {
        s += '.';
        return;
    }
    s += '{' + std::to_string(a->anw_typ) + ' ';
    for (const Term* t : {a->init, a->term, a->schritt}) baum_schreiben(t, s);
    anw_schreiben(a->anw1, s);
    anw_schreiben(a->anw2, s);
    for (const Anw* b : a->block) anw_schreiben(b, s);
    s += '}';
}

// A program parsed as a run parses it before it runs a statement, but on
// the caller's thread: the trees of its statements and function bodies,
// the protocol and whether the parse failed.
struct Parse {
    std::string baeume, protokoll;
    int status = 0;
};

Parse nur_parsen(const std::string& text, bool nachschlagen) {
    Interpreter ip;
    std::ostringstream prot;
    ip.protokoll = &prot;
    ip.nachschlagen = nachschlagen;
    // The run's guard of the stack, here over this thread's: a parse that
    // recurses without end stops with its message. The thread's stack is
    // asked once, as the platform reads it from the process's map.
    static const size_t budget = stapel_nutzbar() / 4 * 3;
    ip.stapel_ab(static_cast<const char*>(__builtin_frame_address(0)), budget);
    variablen.assign(VD_ANZAHL, Var());
    Parse r;
    for (const char* c = text.c_str();;) {
        Anw a;
        const int32_t st = ip.get_anw(c, a);
        if (st == 2) break;
        if (st == 1) {
            r.status = 1;
            break;
        }
        if (st == 0) anw_schreiben(&a, r.baeume);
    }
    for (const FunctionDef& f : ip.funktionen) anw_schreiben(f.rumpf, r.baeume);
    r.protokoll = prot.str();
    variablen.clear();
    programmspeicher.freigeben();
    return r;
}

// A term whose brackets do not nest pair by pair is parsed by looking up what
// counting them range by range finds; generated bracket soups, and nested
// terms with a bracket swapped, dropped or of the other kind, parse to the
// same trees with the same protocol and status as by the count itself. The
// look-ups change the parse alone, so the parse alone is compared: a run of
// its own for each program (and its thread) costs many times as much.
TEST(OsraParser, KlammersalatWieGezaehlt) {
    std::mt19937 zufall(53);
    auto wahl = [&zufall](size_t n) { return static_cast<size_t>(zufall() % n); };
    const std::vector<std::string> salat = {"(", ")", "[", "]",  "(", "[", ")", "]",   ",",   "+",
                                            "-", "*", "=", "++", "!", "1", "a", "'t'", "abs", "f"};
    // A term that nests, of lists, sums, indices, calls and brackets.
    std::function<std::string(int)> term = [&](int tiefe) -> std::string {
        switch (tiefe <= 0 ? wahl(3) : wahl(9)) {
        case 0:
            return "1";
        case 1:
            return "a";
        case 2:
            return "'t'";
        case 3:
            return "( " + term(tiefe - 1) + " )";
        case 4:
            return "[ " + term(tiefe - 1) + " ]";
        case 5:
            return term(tiefe - 1) + " , " + term(tiefe - 1);
        case 6:
            return term(tiefe - 1) + (wahl(2) ? " + " : " = ") + term(tiefe - 1);
        case 7:
            return "a [ " + term(tiefe - 1) + " ]";
        default:
            return "f ( " + term(tiefe - 1) + " )";
        }
    };
    // Round and square brackets each balanced on their own but interleaved
    // at random, operands and operators between them.
    auto verschraenkt = [&]() {
        std::vector<std::string> art[2];
        for (int a = 0; a < 2; ++a) {
            size_t auf = 1 + wahl(4), tiefe = 0;
            while (auf > 0 || tiefe > 0) {
                const bool oeffnen = auf > 0 && (tiefe == 0 || wahl(2));
                art[a].push_back(a == 0 ? (oeffnen ? "(" : ")") : (oeffnen ? "[" : "]"));
                oeffnen ? (--auf, ++tiefe) : --tiefe;
            }
        }
        const std::vector<std::string> dazwischen = {"1", "a", "1 +", "1 ,", "- 1", "f", "a ="};
        std::vector<std::string> tokens;
        size_t r = 0, e = 0;
        while (r < art[0].size() || e < art[1].size()) {
            const bool rund = e == art[1].size() || (r < art[0].size() && wahl(2));
            tokens.push_back(rund ? art[0][r++] : art[1][e++]);
            if (wahl(2)) {
                std::istringstream in(dazwischen[wahl(dazwischen.size())]);
                for (std::string t; in >> t;) tokens.push_back(t);
            }
        }
        return tokens;
    };
    for (int runde = 0; runde < 6000; ++runde) {
        std::vector<std::string> tokens;
        if (runde % 3 == 2) {
            tokens = verschraenkt();
        } else if (runde % 3 == 0) {
            for (size_t i = 1 + wahl(24); i > 0; --i) tokens.push_back(salat[wahl(salat.size())]);
        } else {
            std::istringstream in(term(2 + static_cast<int>(wahl(5))));
            for (std::string t; in >> t;) tokens.push_back(t);
            std::vector<size_t> klammern;
            for (size_t i = 0; i < tokens.size(); ++i)
                if (std::string("()[]").find(tokens[i]) != std::string::npos) klammern.push_back(i);
            for (size_t m = 1 + wahl(2); m > 0 && !klammern.empty(); --m) {
                const size_t i = klammern[wahl(klammern.size())];
                const size_t j = klammern[wahl(klammern.size())];
                switch (wahl(3)) {
                case 0:
                    std::swap(tokens[i], tokens[j]);
                    break;
                case 1:
                    tokens[i] = tokens[i] == "("   ? "["
                                : tokens[i] == "[" ? "("
                                : tokens[i] == ")" ? "]"
                                                   : ")";
                    break;
                default:
                    tokens[i] = "1";
                }
            }
        }
        std::string programm = "function f(u) return u; a = 1, 2, 3; x = ";
        for (const std::string& t : tokens) programm += t + " ";
        programm += "; $ = x;";
        const Parse gezaehlt = nur_parsen(programm, false);
        const Parse nachgeschlagen = nur_parsen(programm, true);
        EXPECT_EQ(nachgeschlagen.baeume, gezaehlt.baeume) << programm;
        EXPECT_EQ(nachgeschlagen.protokoll, gezaehlt.protokoll) << programm;
        EXPECT_EQ(nachgeschlagen.status, gezaehlt.status) << programm;
    }
}

// A nest of blocks whose innermost statement fails quotes the text once:
// the innermost block from its start to the end, each outer one up to where
// the block inside it began.
TEST(OsraParser, VerschachtelteBloeckeZitierenIhrenTextEinmal) {
    const ToolResult r = osra_auf_dem_weg("x = 1; { y = 2; { z = (; } }", true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.protokoll, "src/osra1246 Klammerfehler\n"
                           "src/osra1082 fehler 10\n"
                           "src/osra1028 fehler z = (; } }\n"
                           "src/osra977 fehler\n"
                           "src/osra936 fehler { z = (; } }\n"
                           "src/osra936 fehler { y = 2; \n"
                           "src/osra268 fehler \n");
}

// The ways bound on statements, conditions and calls hand a node whose kinds
// or checks they do not take to its generic evaluation: the messages and
// their chains are the handler's, on both ways through the evaluator.
TEST(OsraLauf, GebundeneWegeGebenAnDenHandlerAb) {
    struct Fall {
        const char* programm;
        const char* ausgabe;
        const char* protokoll;
        int status;
    };
    const Fall faelle[] = {
        // "+=" dropped as a statement, as a loop body; "++" as a loop step.
        {"s = 'x'; s += 1;", "",
         "src/osra2242 plusgleich nur mit I- oder FZAHL \nsrc/osra702 fehler bei wert\n"
         "src/osra533 fehler\nsrc/osra362 fehler\n",
         1},
        {"s = 'x'; for (i = 0; i < 2; i++) s -= 1;", "",
         "src/osra2242 plusgleich nur mit I- oder FZAHL \nsrc/osra702 fehler bei wert\n"
         "src/osra533 fehler\nsrc/osra492 fehler\nsrc/osra362 fehler\n",
         1},
        {"f = 1.5; for (i = 0; i < 2; f++) $ = i;", "0",
         "src/osra2729 f ist keine izahl\nsrc/osra702 fehler bei wert\nsrc/osra500 fehler\n"
         "src/osra362 fehler\n",
         1},
        // A condition bound as a comparison meeting a text and an integer,
        // an element outside its vector, and texts it reads in place.
        {"v = 'ab'; if (v < 1) $ = 'j';", "",
         "src/osra2510 Operanden fehler bei kleiner 7 2\nsrc/osra702 fehler bei wert\n"
         "src/osra507 fehler\nsrc/osra362 fehler\n",
         1},
        {"n = w split (',', 'a,b'); if (w[5] == 'b') $ = 'j';", "",
         "src/osra2267 indexfehler 5 >= 2\nsrc/osra702 fehler bei wert\n"
         "src/osra702 fehler bei wert\nsrc/osra507 fehler\nsrc/osra362 fehler\n",
         1},
        {"n = w split (',', 'a,b'); for (i = 0; w[i] != 'b'; i++) $ = w[i];", "a", "", 0},
        // A call of a function without a body is not bound as a checked
        // call, wanted as an integer or as a value; a call's value dropped.
        {"function leer; $ = 1 + leer();", "",
         "src/osra656 function leer ist deklariert, aber nicht definiert\n"
         "src/osra702 fehler bei wert\nsrc/osra1991 zuweisungslieferant fehler\n"
         "src/osra702 fehler bei wert\nsrc/osra533 fehler\nsrc/osra362 fehler\n",
         1},
        {"function leer; x = leer();", "",
         "src/osra656 function leer ist deklariert, aber nicht definiert\n"
         "src/osra1991 zuweisungslieferant fehler\nsrc/osra702 fehler bei wert\n"
         "src/osra533 fehler\nsrc/osra362 fehler\n",
         1},
        {"function id(x) return x; id(2); id('a'); $ = 'ok';", "ok", "", 0},
        // A plain assignment bound to store integers meets a vector in its
        // target, and other kinds after an integer, in a global and a local.
        {"n = v split (',', 'a'); v = n;", "",
         "src/osra2203 var v vor erneutem Allokieren loeschen \nsrc/osra702 fehler bei wert\n"
         "src/osra533 fehler\nsrc/osra362 fehler\n",
         1},
        {"function f(a) { b = a; $ = b; b = 'x' + a; $ = b; b = a < 2; $ = b; b = 1.5; $ = b; "
         "return b; } $ = f(1); g = 2; g = 'y'; $ = g;",
         "1x111.51.5y", "", 0},
    };
    for (const Fall& f : faelle)
        for (bool schnell : {false, true}) {
            auto r = osra_auf_dem_weg(f.programm, schnell);
            EXPECT_EQ(r.ausgabe, f.ausgabe) << f.programm << " schnell " << schnell;
            EXPECT_EQ(r.protokoll, f.protokoll) << f.programm << " schnell " << schnell;
            EXPECT_EQ(r.status, f.status) << f.programm << " schnell " << schnell;
        }
}

TEST(OsraLauf, OhneAusgabeZielNichts) {
    Parameter p;
    std::ostringstream prot;
    p.protokoll = &prot;
    p.steuerstring = "$ = 1;";
    EXPECT_EQ(osra_ausfuehren(p), 1);
    EXPECT_EQ(prot.str(), "src/osra92 keine Ausgabedatei\n");
}

// The variable table is emptied at the end of each run, also after a failure.
TEST(OsraLauf, VariablentabelleZwischenLaeufenLeer) {
    auto erster = lauf("neu = 5; $ = neu; $ = nie;");
    EXPECT_EQ(erster.status, 1);
    EXPECT_EQ(variablen.size(), 0u);
    auto zweiter = lauf("$ = neu;");
    EXPECT_EQ(zweiter.protokoll.substr(0, 40), "src/osra614 var 'neu' hat ungueltigen ty");
}

TEST(OsraLauf, EinUndAusAusDemProlog) {
    TempDir d;
    std::string ein = d.file("ein.txt", "x\ny\n");
    std::string aus = d.path() + "/aus.txt";
    auto r = lauf("prolog { EIN = '" + ein + "'; AUS = '" + aus + "'; } $ = '>' + &;",
                  ToolInput::typed("anders\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.protokoll, "2 Zeilen bearbeitet\n");
    EXPECT_EQ(TempDir::read(aus), ">x\n>y\n");
    auto f = lauf("prolog EIN = '" + d.path() + "/fehlt'; $ = 1;");
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.protokoll, "src/osra300 eingabedatei '" + d.path() + "/fehlt' nicht zu oeffnen\n");
}

// Under a step limit the bytes a term copies or builds count too, so a few
// terms over megabytes of text end like millions of small ones; without a
// limit the same program runs to its end.
TEST(OsraLauf, SchrittgrenzeZaehltTextbytes) {
    struct {
        const char* programm;
        uint64_t grenze;
        int status;
        const char* ausgabe;
    } faelle[] = {
        {"m = 'M'; for (i = 0; i < 20; i++) m = m + m; $ = len m;", 0, 0, "1048576"},
        {"m = 'M'; for (i = 0; i < 20; i++) m = m + m; $ = len m;", 20000, 1, ""},
        // Doubling past any memory ends long before the allocation.
        {"m = 'M'; for (i = 0; i < 60; i++) m = m + m; $ = len m;", 200000, 1, ""},
        {"m = ''; for (i = 0; i < 2000; i++) m = m + 'x'; $ = len m;", 20000, 0, "2000"},
        // Texts compared or joined where they lie count as well.
        {"m = 'M'; for (i = 0; i < 16; i++) m = m + m; "
         "for (i = 0; i < 2000; i++) if (m == m) j = i; $ = j;",
         0, 0, "1999"},
        {"m = 'M'; for (i = 0; i < 16; i++) m = m + m; "
         "for (i = 0; i < 2000; i++) if (m == m) j = i; $ = j;",
         200000, 1, ""},
        {"m = 'M'; for (i = 0; i < 16; i++) m = m + m; "
         "for (i = 0; i < 2000; i++) t = m + 'x'; $ = len t;",
         200000, 1, ""},
    };
    for (const auto& f : faelle) {
        auto r = run_tool(
            [&](Parameter& p) {
                Ausfuehrung wie;
                wie.schritt_grenze = f.grenze;
                return osra_ausfuehren(p, wie);
            },
            f.programm, ToolInput::none(), false);
        EXPECT_EQ(r.status, f.status) << f.programm;
        EXPECT_EQ(r.ausgabe, f.ausgabe) << f.programm;
        EXPECT_EQ(r.status == 1, r.protokoll.find("src/osra709 Schrittgrenze erreicht\n") == 0)
            << r.protokoll;
    }
}

// A prolog's AUS naming the input would empty it before the main loop reads it.
TEST(OsraLauf, AusAufDieEingabeVerweigert) {
    TempDir d;
    std::string ein = d.file("ein.txt", "x\ny\n");
    for (const std::string& prolog :
         {"prolog AUS = '" + ein + "';", "prolog { AUS = '" + ein + "'; EIN = '" + ein + "'; }"}) {
        FILE* f = std::fopen(ein.c_str(), "rb");
        auto r = run_tool([](Parameter& p) { return osra_ausfuehren(p); }, prolog + " $ = &;",
                          ToolInput::none(), true, [f](Parameter& p) { p.ein = f; });
        EXPECT_EQ(r.status, 1) << prolog;
        EXPECT_EQ(r.protokoll, "src/osra303 ausgabedatei '" + ein + "' ist die eingabedatei\n");
        EXPECT_EQ(TempDir::read(ein), "x\ny\n");
    }
}

// A full disk or an input that cannot be read ends the run with status 1 and
// a numbered message, never with the line count of a finished run.
TEST(OsraLauf, SchreibUndLesefehlerSindFehler) {
    TempDir d;
    const std::string verzeichnis = d.path();
    struct Fall {
        const char* name;
        std::string programm;
        bool voll;       // output to /dev/full
        bool lesefehler; // input a directory
        std::string protokoll;
    };
    const Fall faelle[] = {
        {"voll mit eingabe", "$ = &;", true, false, "src/osra374 Schreibfehler Ausgabe\n"},
        {"voll ohne eingabe", "$ = 'x';", true, false, "src/osra374 Schreibfehler Ausgabe\n"},
        {"voll im epilog", "x = 1; epilog $ = 'x';", true, false,
         "2 Zeilen bearbeitet\nsrc/osra374 Schreibfehler Ausgabe\n"},
        {"hauptschleife", "$ = &;", false, true, "src/osra352 Lesefehler Eingabe\n"},
        {"next", "prolog x = next; $ = &;", false, true,
         "src/osra5297 Lesefehler bei next\nsrc/osra702 fehler bei wert\n"
         "src/osra1991 zuweisungslieferant fehler\nsrc/osra702 fehler bei wert\n"
         "src/osra533 fehler\nsrc/osra280 fehler\n"},
        {"titel", "prolog { n = t split (',', 'a'); k = titel t; } $ = &;", false, true,
         "src/osra5629 Lesefehler bei titel\nsrc/osra702 fehler bei wert\n"
         "src/osra1991 zuweisungslieferant fehler\nsrc/osra702 fehler bei wert\n"
         "src/osra533 fehler\nsrc/osra466 fehler\nsrc/osra280 fehler\n"},
    };
    for (const Fall& f : faelle) {
        std::string eingabe = f.name == std::string("voll im epilog") ? "a\nb\n" : "a\n";
        auto r = run_tool([](Parameter& p) { return osra_ausfuehren(p); }, f.programm,
                          f.lesefehler ? ToolInput::none() : ToolInput::file(eingabe), true,
                          [&](Parameter& p) {
                              if (f.voll) p.aus = std::fopen("/dev/full", "wb");
                              if (f.lesefehler) p.ein = std::fopen(verzeichnis.c_str(), "rb");
                          });
        EXPECT_EQ(r.status, 1) << f.name;
        EXPECT_EQ(r.protokoll, f.protokoll) << f.name;
    }
}

// A join written by "$" reaches a file whole and the temporary output stream
// cut at its first NUL, however its pieces were read.
TEST(OsraLauf, VerbindungInDateiUndStrom) {
    const std::string programm = "n = v split (',', 'x,y'); t = 'b\\x00c';"
                                 " $ = 'a' + t + 12 + v[1] + '%-3s|' printf v[0] + '\\n';"
                                 " $ = 7 + 'z' + '\\n';";
    const std::string datei = std::string("ab\0c12yx  |\n", 12) + "7z\n";
    for (bool ausgabe_datei : {true, false}) {
        auto r = run_tool([](Parameter& p) { return osra_ausfuehren(p); }, programm,
                          ToolInput::none(), ausgabe_datei);
        EXPECT_EQ(r.status, 0) << r.protokoll;
        EXPECT_EQ(r.ausgabe, ausgabe_datei ? datei : "ab7z\n");
    }
}

TEST(OsraLauf, PosAufDateiende) {
    auto r = lauf("epilog { POS = 3; $ = &; POS = 6; } x = 1;", ToolInput::file("ab\ncd\n"));
    EXPECT_EQ(r.ausgabe, "cd\n");
    EXPECT_EQ(r.protokoll, "2 Zeilen bearbeitet\nsrc/osra2182 pos auf dateiende\n"
                           "src/osra702 fehler bei wert\nsrc/osra533 fehler\nsrc/osra466 fehler\n"
                           "src/osra372 fehler\n");
}

TEST(OsraLauf, IncludeSetztAnweisungenEin) {
    TempDir d;
    std::string inc = d.file("teil.osra", "$ = 'b';\nfunction f(x) return x + 1;\n");
    auto r = lauf("$ = 'a'; include '" + inc + "'; $ = f(1);");
    EXPECT_EQ(r.ausgabe, "ab2");
    EXPECT_EQ(r.status, 0);
}

} // namespace

namespace {

// The tokens of a text as "kind:text" (integers as "1:value", with
// "@rank" on request), scanned at top level with a fresh variable table.
std::string tokens_von(const char* text, bool mit_rang = false) {
    Interpreter ip;
    std::ostringstream prot;
    ip.protokoll = &prot;
    variablen.clear();
    std::string out;
    const char* c = text;
    for (;;) {
        Token t;
        if (ip.get_tok(c, t) != 0) return out + "FEHLER " + prot.str();
        if (t.tok_typ == T_ENDE) break;
        if (!out.empty()) out += " ";
        out += std::to_string(t.tok_typ) + ":";
        if (t.tok_typ == T_IZAHL)
            out += std::to_string(t.izahl);
        else if (t.tok_typ == T_FZAHL)
            out += std::to_string(t.fzahl);
        else
            out += t.text;
        if (mit_rang) out += "@" + std::to_string(t.rang);
    }
    variablen.clear();
    return out;
}

TEST(Scanner, TrenntUndBindet) {
    const std::pair<const char*, const char*> faelle[] = {
        {"a==b", "10:a 7:== 10:b"},
        {"a=-b", "10:a 7:= 7:- 10:b"},
        {"a--b", "10:a 7:-- 10:b"},
        {"x**2", "10:x 7:** 1:2"},
        {"&12", "10:&1 1:2"},
        {"&x", "23:& 10:x"},
        {"$$ $ &", "10:$$ 10:$ 10:&"},
        {"0o78", "1:7 1:8"},
        {"1e3 .5", "2:1000.000000 25:. 1:5"},
        {"if else include x_1", "22:if 22:else 22:include 10:x_1"},
        {"sin Sin", "7:sin 10:Sin"},
        {"ZNR POS BREITE", "10:ZNR 10:POS 10:BREITE"},
        {"a || b && !c", "10:a 7:|| 10:b 7:&& 7:! 10:c"},
        {"_x", "FEHLER src/osra1715 ungueltiges zeichen '_x'\n"},
        {"a | b", "10:aFEHLER src/osra1715 ungueltiges zeichen '| b'\n"},
    };
    for (auto& f : faelle) EXPECT_EQ(tokens_von(f.first), f.second) << f.first;
}

// The rank decides where the parser splits a term, and the text of a token
// does not show it: each token class carries its own.
TEST(Scanner, JedeTokenartTraegtIhrenRang) {
    const std::pair<const char*, const char*> faelle[] = {
        {"( ) [ ] ; { } .", "16:(@17 17:)@17 18:[@0 19:]@0 21:;@0 14:{@0 15:}@0 25:.@0"},
        {"= , || == + * ** ++", "7:=@0 7:,@1 7:||@2 7:==@5 7:+@7 7:*@8 7:**@9 7:++@11"},
        {"&x $$ &3", "23:&@13 10:x@16 10:$$@16 10:&3@16"},
        {"7 2.5 't' PI JULDAT", "1:7@16 2:2.500000@16 3:t@16 2:3.141593@16 1:1721060@16"},
        {"TA if sin y", "10:TA@16 22:if@0 7:sin@9 10:y@16"},
    };
    for (auto& f : faelle) EXPECT_EQ(tokens_von(f.first, true), f.second) << f.first;
}

// A variable named like a word operator would turn its uses into calls.
TEST(Scanner, WortoperatorMitNamenEinerVariableVerweigert) {
    Interpreter ip;
    std::ostringstream prot;
    ip.protokoll = &prot;
    variablen.clear();
    Var v;
    v.name = "sin";
    variablen.push_back(v);
    const char* text = "sin 1";
    const char* c = text;
    Token t;
    EXPECT_EQ(ip.get_tok(c, t), 1);
    EXPECT_EQ(c, text);
    EXPECT_EQ(prot.str(), "src/osra1562 Operator schon als Var verwendet:sin.\n");
    variablen.clear();
}

} // namespace

namespace {

// Term mode reads words from standard input and ends with its input.
TEST(OsraLauf, TermModusRechnetBisEingabeEndet) {
    std::istringstream ein("1+2 3/6 'a'+1 ; 7*");
    std::ostringstream aus;
    auto* alt_ein = std::cin.rdbuf(ein.rdbuf());
    auto* alt_aus = std::cout.rdbuf(aus.rdbuf());
    auto r = run_tool([](Parameter& p) { return osra_ausfuehren(p); }, "", ToolInput::none(), false,
                      [](Parameter& p) { p.termmodus = 1; });
    std::cin.rdbuf(alt_ein);
    std::cout.rdbuf(alt_aus);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(aus.str(), "Term eingeben oder mit STRG+C beenden\n>3\n>1/2\n>a1\n>kein term\n>");
}

} // namespace

// Exact fractions at the edges of 64 bits, against a model in 128-bit
// integers: integers around 0, 2^31, 2^62 and both ends of the range, the
// fractions built from them, and every operator that forms or reads a
// fraction, and the integer sums and differences beside them. Each result
// is the exact value (a fraction in lowest terms with a positive
// denominator), or the operator's own message; both ways through the
// evaluator give the same bytes.
namespace {

using i128 = __int128;
using u128 = unsigned __int128;

const i128 MAX64 = INT64_MAX;
const i128 MIN64 = INT64_MIN;

std::string dezimal(i128 v) {
    u128 b = v < 0 ? u128(0) - u128(v) : u128(v);
    std::string t;
    do {
        t.insert(t.begin(), char('0' + int(b % 10)));
        b /= 10;
    } while (b != 0);
    return v < 0 ? "-" + t : t;
}

u128 ggt(u128 a, u128 b) {
    while (b != 0) {
        const u128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// An exact rational number, reduced, with a positive denominator; ganz
// marks a value of the integer kind.
struct Zahl {
    i128 z = 0, n = 1;
    bool ganz = false;
};

Zahl bruch(i128 z, i128 n) {
    if (n < 0) z = -z, n = -n;
    const u128 g = ggt(z < 0 ? u128(0) - u128(z) : u128(z), u128(n));
    return {z / i128(g), n / i128(g), false};
}

bool in64(i128 v) {
    return v >= MIN64 && v <= MAX64;
}
bool passt(const Zahl& w) {
    return in64(w.z) && w.n <= MAX64;
}

// The source text of an operand: an integer literal, LLONG_MIN and
// LLONG_MAX by their names, a fraction as the quotient of two integers.
std::string literal(i128 v) {
    if (v == MIN64) return "LLONG_MIN";
    if (v == MAX64) return "LLONG_MAX";
    return dezimal(v);
}
std::string text(const Zahl& w) {
    return w.ganz ? dezimal(w.z) : dezimal(w.z) + "/" + dezimal(w.n);
}

// What one statement is due to give: its output, a message it writes and
// goes on after, or a message that ends the run.
struct Erwartet {
    std::string ausgabe, meldung;
    bool abbruch = false;
};

Erwartet wert(const Zahl& w) {
    return {text(w), "", false};
}
Erwartet abbruch(long nr, const char* text) {
    return {"", "src/osra" + std::to_string(nr) + text, true};
}

const Erwartet zu_gross_mal = abbruch(3675, " mal: ergebnis groesser als 64 bit\n");
const Erwartet zu_gross_hoch = abbruch(3675, " hoch: ergebnis groesser als 64 bit\n");
const Zahl OBEN = {MAX64, 1, false}; // a fraction sum that overflowed

// The checked steps of a fraction sum: a product whose size passes
// INT64_MAX, or a sum outside 64 bits, writes its message, and the sum
// becomes 9223372036854775807/1.
struct Schritte {
    std::string meldung;
    bool mal(i128 a, i128 b, i128& p) {
        p = a * b;
        if (p >= -MAX64 && p <= MAX64) return true;
        const long nr = a > 0 ? (b > 0 ? 3270 : 3277) : (b > 0 ? 3287 : 3294);
        meldung = "src/osra" + std::to_string(nr) + " UEBERLAUF BEI MAL " + dezimal(a) + " * " +
                  dezimal(b) + "\n";
        return false;
    }
    bool plus(i128 a, i128 b, i128& s) {
        s = a + b;
        if (in64(s)) return true;
        meldung = "src/osra3234 UEBERLAUF BEI PLUS " + dezimal(a) + " + " + dezimal(b) + "\n";
        return false;
    }
};

Erwartet summe(const Zahl& l, const Zahl& r) {
    Schritte s;
    i128 a, b, c, d;
    bool gut;
    Zahl w;
    if (l.ganz) {
        gut = s.mal(l.z, r.n, a) && s.plus(a, r.z, b);
        w = bruch(b, r.n);
    } else if (r.ganz) {
        gut = s.mal(r.z, l.n, a) && s.plus(l.z, a, b);
        w = bruch(b, l.n);
    } else {
        gut = s.mal(l.z, r.n, a) && s.mal(r.z, l.n, b) && s.mal(l.n, r.n, c) && s.plus(a, b, d);
        w = bruch(d, c);
    }
    if (!gut) return {text(OBEN), s.meldung, false};
    return wert(w);
}

// "+" and "-" where at least one side is a fraction. "-" negates the right
// side; where that has no 64-bit numerator (-2^63) the difference is exact
// and only its result must fit.
Erwartet plus(const Zahl& l, Zahl r, bool minus) {
    if (minus && r.z == MIN64) {
        const Zahl w = bruch(l.z * r.n - r.z * l.n, l.n * r.n);
        if (passt(w)) return wert(w);
        return {text(OBEN),
                "src/osra3234 UEBERLAUF BEI PLUS " + text(l) + " + " + text({-r.z, r.n, r.ganz}) +
                    "\n",
                false};
    }
    if (minus) r.z = -r.z;
    return summe(l, r);
}

// "+" and "-" of two integers: the exact value where it fits, else the
// overflow of the sum with the right side negated (2^63 for -2^63).
Erwartet ganz_plus(const Zahl& l, const Zahl& r, bool minus) {
    const i128 b = minus ? -r.z : r.z;
    if (in64(l.z + b)) return wert({l.z + b, 1, true});
    return {"9223372036854775807",
            "src/osra3234 UEBERLAUF BEI PLUS " + dezimal(l.z) + " + " + dezimal(b) + "\n", false};
}

// "*" and "/": a fraction product is exact or there is none.
Erwartet mal(const Zahl& l, const Zahl& r, bool durch) {
    if (durch && r.z == 0)
        return {"9223372036854775807",
                r.ganz ? "src/osra3417 Division durch NULL\n"
                       : "src/osra3428 Division durch NULL\n",
                false};
    const Zahl w = durch ? bruch(l.z * r.n, l.n * r.z) : bruch(l.z * r.z, l.n * r.n);
    return passt(w) ? wert(w) : zu_gross_mal;
}

// b ** e for a small integer e: an integer power stays an integer, any
// other is a fraction, and e = 0 gives the integer 1.
Erwartet hoch(const Zahl& b, int e) {
    if (e == 0) return wert({1, 1, true});
    if (b.z == 0 && e < 0) return abbruch(3676, " hoch: Division durch NULL\n");
    i128 z = 1, n = 1;
    for (int k = 0; k < (e < 0 ? -e : e); ++k) {
        z *= b.z;
        n *= b.n;
        if (!in64(z) || !in64(n)) return zu_gross_hoch; // one power beyond 64 bits
    }
    Zahl w = e > 0 ? bruch(z, n) : bruch(n, z);
    w.ganz = b.ganz && e > 0;
    return passt(w) ? wert(w) : zu_gross_hoch;
}

std::string gleitzahl(const Zahl& w) {
    char buf[64];
    const double d = w.ganz ? double(int64_t(w.z)) : double(int64_t(w.z)) / double(int64_t(w.n));
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

std::vector<Zahl> operanden() {
    const i128 ganze[] = {
        0,     1,    -1, 3, -3, i128(1) << 31, -(i128(1) << 31), i128(1) << 62, -(i128(1) << 62),
        MAX64, MIN64};
    std::vector<Zahl> v;
    for (i128 g : ganze) v.push_back({g, 1, true});
    std::map<std::pair<i128, i128>, bool> gesehen;
    for (i128 a : ganze)
        for (i128 b : ganze) {
            if (b == 0) continue;
            Zahl w = bruch(a, b);
            if (passt(w) && gesehen.emplace(std::make_pair(w.z, w.n), true).second) v.push_back(w);
        }
    return v;
}

struct Grenzfall {
    std::string anweisung;
    Erwartet erwartet;
};

// A fraction operand is built in the program by "/" from its own terms.
std::string bau(const Zahl& w) {
    return w.ganz ? literal(w.z) : literal(w.z) + " / " + literal(w.n);
}

std::vector<Grenzfall> faelle() {
    const std::vector<Zahl> ops = operanden();
    std::vector<Grenzfall> v;
    auto zwei = [&](const Zahl& l, const Zahl& r, const std::string& op, Erwartet e) {
        v.push_back({"x = " + bau(l) + "; y = " + bau(r) + "; $ = x " + op + " y;", e});
    };
    for (const Zahl& l : ops)
        for (const Zahl& r : ops) {
            const bool bruch_dabei = !l.ganz || !r.ganz;
            if (bruch_dabei) {
                zwei(l, r, "+", plus(l, r, false));
                zwei(l, r, "-", plus(l, r, true));
                zwei(l, r, "*", mal(l, r, false));
            } else {
                zwei(l, r, "+", ganz_plus(l, r, false));
                zwei(l, r, "-", ganz_plus(l, r, true));
            }
            zwei(l, r, "/", mal(l, r, true));
            const bool kleiner = l.z * r.n < r.z * l.n;
            const bool gleich = l.z == r.z && l.n == r.n;
            zwei(l, r, "<", {kleiner ? "1" : "0", "", false});
            zwei(l, r, "==", {gleich ? "1" : "0", "", false});
        }
    for (const Zahl& b : ops) {
        const std::string x = "x = " + bau(b) + "; ";
        for (int e = -3; e <= 3; ++e)
            v.push_back({x + "n = " + std::to_string(e) + "; $ = x ** n;", hoch(b, e)});
        const int sg = b.z > 0 ? 1 : b.z < 0 ? -1 : 0;
        v.push_back({x + "$ = sign x;", {std::to_string(sg), "", false}});
        v.push_back({x + "$ = float x;", {gleitzahl(b), "", false}});
        if (!b.ganz) {
            v.push_back({x + "$ = zaehler x;", {dezimal(b.z), "", false}});
            v.push_back({x + "$ = nenner x;", {dezimal(b.n), "", false}});
        }
    }
    return v;
}

// The chain of a failing right side of "$ = ...;" at the top level.
const char* const bruch_kette = "src/osra702 fehler bei wert\n"
                                "src/osra1991 zuweisungslieferant fehler\n"
                                "src/osra702 fehler bei wert\n"
                                "src/osra533 fehler\n"
                                "src/osra362 fehler\n";

// Every statement that ends the run runs alone, on both ways.
TEST(OsraBruch, OhneExaktenWertEndetDerLaufBeideWege) {
    size_t abbrueche = 0;
    for (const Grenzfall& f : faelle()) {
        if (!f.erwartet.abbruch) continue;
        ++abbrueche;
        for (bool schnell : {false, true}) {
            const ToolResult r = osra_auf_dem_weg(f.anweisung.c_str(), schnell);
            EXPECT_EQ(r.status, 1) << f.anweisung << " schnell " << schnell;
            EXPECT_EQ(r.ausgabe, "") << f.anweisung << " schnell " << schnell;
            EXPECT_EQ(r.protokoll, f.erwartet.meldung + bruch_kette)
                << f.anweisung << " schnell " << schnell;
        }
    }
    EXPECT_GT(abbrueche, 0u);
}

// The statements that go on run together in one program, one output line
// each, their messages in order.
TEST(OsraBruch, ExaktOderMeldungUndWeiterBeideWege) {
    std::string programm, ausgabe, protokoll;
    std::vector<std::string> zeilen;
    for (const Grenzfall& f : faelle()) {
        if (f.erwartet.abbruch) continue;
        programm += f.anweisung + " $ = \"\\n\";\n";
        ausgabe += f.erwartet.ausgabe + "\n";
        protokoll += f.erwartet.meldung;
        zeilen.push_back(f.anweisung);
    }
    for (bool schnell : {false, true}) {
        const ToolResult r = osra_auf_dem_weg(programm.c_str(), schnell);
        EXPECT_EQ(r.status, 0) << "schnell " << schnell;
        EXPECT_EQ(r.protokoll, protokoll) << "schnell " << schnell;
        // Line by line, so that a fault names its statement.
        std::istringstream ist(r.ausgabe), soll(ausgabe);
        std::string a, b;
        for (const std::string& z : zeilen) {
            std::getline(ist, a);
            std::getline(soll, b);
            EXPECT_EQ(a, b) << z << " schnell " << schnell;
        }
        EXPECT_EQ(r.ausgabe, ausgabe) << "schnell " << schnell;
    }
}

} // namespace

// -(-2^63) has no 64-bit integer. In every form "-" takes (literals, globals,
// locals, prefix, calls on either side, a piece of a join, an argument) the
// difference from -2^63 is exact where it fits and otherwise the overflow of
// a sum, 3234 and 9223372036854775807; a float, a text or a fraction on the
// left takes the true 2^63. "-=", "--" and a byte wrap by their own rule.
TEST(OsraMinus, GrenzwertNegiertExaktOderAlsUeberlauf) {
    const std::string kopf = "function id(e) return e; function f(a, m) return a - m; "
                             "x = LLONG_MIN; n = 0; e = -1; g = 1.5; t = 't'; h = 1 / 2; ";
    const std::string zu_gross = "src/osra3234 UEBERLAUF BEI PLUS 0 + 9223372036854775808\n";
    const std::string max = "9223372036854775807";
    struct Fall {
        std::string programm, ausgabe, protokoll;
    };
    const Fall faelle[] = {
        {"$ = 0 - LLONG_MIN;", max, zu_gross},
        {"$ = - LLONG_MIN;", max, zu_gross},
        {"$ = - x;", max, zu_gross},
        {"$ = n - x;", max, zu_gross},
        {"$ = f(0, x);", max, zu_gross},
        {"$ = 'p' + (n - x);", "p" + max, zu_gross},
        {"$ = id(0) - x;", max, zu_gross},
        {"$ = n - id(x);", max, zu_gross},
        {"$ = id(id(0) - id(x));", max, zu_gross},
        // Next to it the difference fits.
        {"$ = e - x;", max, ""},
        {"$ = x - x;", "0", ""},
        {"$ = f(-1, x);", max, ""},
        {"$ = id(e) - id(x);", max, ""},
        {"$ = id(x) - x;", "0", ""},
        {"$ = - (x + 1);", max, ""},
        {"$ = g - x;", "9.22337e+18", ""},
        {"$ = id(g) - id(x);", "9.22337e+18", ""},
        {"$ = t - x;", "t9223372036854775808", ""},
        {"$ = id(t) - id(x);", "t9223372036854775808", ""},
        {"$ = h - x;", max + "/1", "src/osra3234 UEBERLAUF BEI PLUS 1/2 + 9223372036854775808\n"},
        {"$ = id(h) - id(x);", max + "/1",
         "src/osra3234 UEBERLAUF BEI PLUS 1/2 + 9223372036854775808\n"},
        {"y = 0; y -= x; $ = y;", "-9223372036854775808", ""},
        {"y = -1; y -= x; $ = y;", max, ""},
        {"y = x; y--; $ = y;", max, ""},
        {"$ = 'a'[0] - x;", "-9223372036854775711", ""},
    };
    for (const Fall& f : faelle)
        for (bool schnell : {false, true}) {
            const ToolResult r = osra_auf_dem_weg(kopf + f.programm, schnell);
            EXPECT_EQ(r.ausgabe, f.ausgabe) << f.programm << " schnell " << schnell;
            EXPECT_EQ(r.protokoll, f.protokoll) << f.programm << " schnell " << schnell;
            EXPECT_EQ(r.status, 0) << f.programm << " schnell " << schnell;
        }
}
