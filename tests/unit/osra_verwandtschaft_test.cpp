// The pedigree and the kinship words: how files become persons, generations
// and links; the coefficients against the plain recursion on random
// pedigrees; deep pedigrees; and the refusals of the words.
#include "osra/ausfuehren.h"
#include "osra/stammbaum.h"
#include "platform/speicher.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>

namespace {

ToolResult lauf(const std::string& programm) {
    return run_tool([](Parameter& p) { return osra_ausfuehren(p); }, programm, ToolInput::none(),
                    false);
}

const char* const sechs = "A\t\t\nB\nC\tB\tA\nD\tB\tA\nE\t\t\nF\tE\tD\n";

TEST(Stammbaum, SixPersonsLinkedWithGenerations) {
    TempDir dir;
    Stammbaum s;
    ASSERT_EQ(s.load_file(dir.file("p.txt", sechs)), 0);
    ASSERT_EQ(s.count(), 6);
    const int32_t gen[] = {0, 0, 1, 1, 0, 2};
    const int32_t vater[] = {-1, -1, 1, 1, -1, 4};
    const int32_t mutter[] = {-1, -1, 0, 0, -1, 3};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(s.generation(i), gen[i]) << i;
        EXPECT_EQ(s.father_index(i), vater[i]) << i;
        EXPECT_EQ(s.mother_index(i), mutter[i]) << i;
    }
    EXPECT_EQ(s.index_of("D"), 3);
    EXPECT_EQ(s.index_of("d"), -1);
    EXPECT_EQ(s.index_of(""), -1);
    EXPECT_EQ(s.name_of(5), "F");
}

// The 256-byte line reader of old: a line of more than 254 bytes before its
// line feed goes on as a further person, and no byte of it is lost.
TEST(Stammbaum, LongLinesBecomeSeveralPersons) {
    TempDir dir;
    struct {
        std::string datei;
        std::vector<size_t> laengen;
    } faelle[] = {
        {std::string(254, 'x') + "\n", {254}},
        {std::string(255, 'x') + "\n", {255, 0}},
        {std::string(300, 'x') + "\n", {255, 45}},
        {std::string(255, 'x'), {255}},
        {"a\r\r\nb\rc\n\r", {2, 3, 1}},
    };
    for (auto& fall : faelle) {
        Stammbaum s;
        ASSERT_EQ(s.load_file(dir.file("p.txt", fall.datei)), 0);
        ASSERT_EQ(s.count(), static_cast<int32_t>(fall.laengen.size())) << fall.datei;
        for (size_t i = 0; i < fall.laengen.size(); ++i)
            EXPECT_EQ(s.name_of(static_cast<int64_t>(i)).size(), fall.laengen[i]) << fall.datei;
    }
}

// The same pieces wherever the reader's blocks happen to end: lines of any
// length with LF, CR LF and lone CRs, against a byte-by-byte reading.
TEST(Stammbaum, PiecesIndependentOfReadBlocks) {
    std::mt19937 zufall(7);
    std::string datei;
    while (datei.size() < 400000) {
        const size_t n = zufall() % 320;
        for (size_t k = 0; k < n; ++k) datei += "ab\tc\r"[zufall() % 6];
        datei += zufall() % 2 ? "\r\n" : "\n";
    }
    std::string text; // CR LF as LF, as a reader in text mode gives it
    for (size_t i = 0; i < datei.size(); ++i)
        if (!(datei[i] == '\r' && i + 1 < datei.size() && datei[i + 1] == '\n')) text += datei[i];
    std::vector<std::string> namen;
    for (size_t i = 0; i < text.size();) {
        size_t lf = text.find('\n', i);
        size_t ende = std::min(lf == std::string::npos ? text.size() : lf + 1, i + 255);
        std::string stueck = text.substr(i, ende - i);
        if (stueck.back() == '\n') stueck.pop_back();
        namen.push_back(stueck.substr(0, stueck.find('\t')));
        i = ende;
    }
    TempDir dir;
    Stammbaum s;
    ASSERT_EQ(s.load_file(dir.file("p.txt", datei)), 0);
    ASSERT_EQ(s.count(), static_cast<int32_t>(namen.size()));
    for (size_t i = 0; i < namen.size(); ++i)
        ASSERT_EQ(s.name_of(static_cast<int64_t>(i)), namen[i]) << i;
}

// Endless recursion before: a person among their own ancestors.
TEST(Stammbaum, AncestryCycleRefused) {
    TempDir dir;
    for (const char* datei :
         {"A\tA\t\n", "A\tB\tB\nB\tC\t\nC\t\tA\n", "X\t\t\nA\tB\t\nB\tA\tX\n"}) {
        Stammbaum s;
        EXPECT_EQ(s.load_file(dir.file("p.txt", datei)), 1) << datei;
        EXPECT_EQ(s.count(), 0) << datei;
    }
    Stammbaum s;
    EXPECT_EQ(s.load_file(dir.path() + "/gibt_es_nicht.txt"), 1);
    EXPECT_EQ(s.load_file(dir.path()), 1);
}

// The coefficient as the plain recursion computes it, for comparison.
Bruch einfach(Stammbaum& s, int32_t i, int32_t j) {
    if (i < 0 || j < 0) return Bruch(0, 1);
    if (i == j) return Bruch(1, 1);
    bool ohne_i = s.father_index(i) < 0 && s.mother_index(i) < 0;
    bool ohne_j = s.father_index(j) < 0 && s.mother_index(j) < 0;
    if (ohne_i && ohne_j) return Bruch(0, 1);
    if (s.generation(i) > s.generation(j)) return einfach(s, j, i);
    return ((einfach(s, i, s.mother_index(j)) + einfach(s, i, s.father_index(j))).value() / 2)
        .value();
}

// Remembered pairs, the family shortcut and the stack of open pairs must
// give exactly what the recursion gives: random pedigrees written in random
// line order, with shared ancestors, one-parent persons, a parent twice,
// founders, several families and a duplicated name.
TEST(Stammbaum, CoefficientsAgreeWithPlainRecursion) {
    TempDir dir;
    std::mt19937 zufall(18);
    for (int runde = 0; runde < 40; ++runde) {
        const int n = 30;
        std::vector<int> reihe(n); // birth order -> line
        std::iota(reihe.begin(), reihe.end(), 0);
        std::shuffle(reihe.begin(), reihe.end(), zufall);
        std::vector<std::string> zeilen(n);
        for (int geb = 0; geb < n; ++geb) {
            auto name = [&](int g) { return "P" + std::to_string(reihe[static_cast<size_t>(g)]); };
            std::string v, m;
            if (geb > 0 && zufall() % 5 != 0) {
                int a = static_cast<int>(zufall() % static_cast<unsigned>(geb));
                int b = static_cast<int>(zufall() % static_cast<unsigned>(geb));
                switch (zufall() % 6) {
                case 0:
                    v = name(a);
                    break;
                case 1:
                    m = name(b);
                    break;
                case 2:
                    v = m = name(a);
                    break;
                default:
                    v = name(a);
                    m = name(b);
                    break;
                }
            }
            zeilen[static_cast<size_t>(reihe[static_cast<size_t>(geb)])] =
                name(geb) + "\t" + v + "\t" + m;
        }
        std::string datei;
        for (auto& z : zeilen) datei += z + "\n";
        datei += "P0\t\t\n"; // found as P0's first line, linked as the last
        Stammbaum s;
        ASSERT_EQ(s.load_file(dir.file("p.txt", datei)), 0);
        for (int32_t i = 0; i <= n; ++i) {
            for (int32_t j = 0; j <= n; ++j) {
                Bruch r;
                ASSERT_EQ(relationship(s, i, j, r), 0);
                Bruch e = einfach(s, i, j);
                ASSERT_TRUE(r.zaehler == e.zaehler && r.nenner == e.nenner)
                    << "runde " << runde << " r(" << i << ", " << j << ") = " << r.zaehler << "/"
                    << r.nenner << ", erwartet " << e.zaehler << "/" << e.nenner;
            }
        }
        Bruch r;
        relationship(s, n + 1, 0, r);
        EXPECT_TRUE(r.zaehler == -1 && r.nenner == 1);
    }
}

// The same recursion with its pairs remembered as they are asked (the first
// person first), for pedigrees too deep for the plain one.
struct Bezug {
    Stammbaum& s;
    std::map<std::pair<int32_t, int32_t>, Bruch> paare;
    Bruch r(int32_t i, int32_t j) {
        if (i < 0 || j < 0) return Bruch(0, 1);
        if (i == j) return Bruch(1, 1);
        if (s.father_index(i) < 0 && s.mother_index(i) < 0 && s.father_index(j) < 0 &&
            s.mother_index(j) < 0)
            return Bruch(0, 1);
        if (s.generation(i) > s.generation(j)) return r(j, i);
        auto it = paare.find({i, j});
        if (it != paare.end()) return it->second;
        Bruch w = ((r(i, s.mother_index(j)) + r(i, s.father_index(j))).value() / 2).value();
        paare[{i, j}] = w;
        return w;
    }
};

// A population of a few families over many generations, parents drawn from
// the generation before (answered level by level as well as pair by pair)
// or from the last few, so most pairs share ancestors and many do not: the
// ancestry marks, the pairs cut at once, the level tables and the packed
// values against the recursion, question after question on one pedigree.
TEST(Stammbaum, ConnectedPopulationsAgreeWithRecursion) {
    TempDir dir;
    std::mt19937 zufall(26);
    for (int runde = 0; runde < 6; ++runde) {
        const int breite = 6 + runde, generationen = 14 + 2 * runde;
        std::vector<std::string> zeilen;
        auto name = [&](int g, int k) { return "G" + std::to_string(g) + "-" + std::to_string(k); };
        for (int g = 0; g < generationen; ++g) {
            for (int k = 0; k < breite; ++k) {
                std::string v, m;
                const unsigned art = zufall() % 10;
                if (g > 0 && art > 0) {
                    auto wahl = [&] {
                        const int zurueck = runde % 2 ? 1 + static_cast<int>(zufall() % 3) : 1;
                        const int gg = std::max(0, g - zurueck);
                        return name(gg, static_cast<int>(zufall() % breite));
                    };
                    v = wahl();
                    m = art == 1 ? std::string() : art == 2 ? v : wahl();
                }
                zeilen.push_back(name(g, k) + "\t" + v + "\t" + m + "\n");
            }
        }
        std::shuffle(zeilen.begin(), zeilen.end(), zufall);
        std::string datei;
        for (auto& z : zeilen) datei += z;
        Stammbaum s;
        ASSERT_EQ(s.load_file(dir.file("p.txt", datei)), 0);
        Bezug bezug{s, {}};
        const int32_t n = s.count();
        for (int frage = 0; frage < 300; ++frage) {
            const int32_t i = static_cast<int32_t>(zufall() % static_cast<unsigned>(n));
            const int32_t j = static_cast<int32_t>(zufall() % static_cast<unsigned>(n));
            Bruch e = bezug.r(i, j);
            Bruch r;
            const bool passt = e.nenner > 0 && (e.nenner & (e.nenner - 1)) == 0;
            ASSERT_TRUE(passt);
            for (size_t ab : {size_t(0), SIZE_MAX}) {
                Stammbaum::schichten_ab = ab;
                ASSERT_EQ(relationship(s, i, j, r), 0);
                ASSERT_TRUE(r.zaehler == e.zaehler && r.nenner == e.nenner)
                    << "runde " << runde << " r(" << i << ", " << j << ") = " << r.zaehler << "/"
                    << r.nenner << ", erwartet " << e.zaehler << "/" << e.nenner
                    << (ab ? " paarweise" : " schichtweise");
            }
        }
    }
    Stammbaum::schichten_ab = 4096;
}

// Level by level beyond 64 bits of counts: a narrow population of 45
// generations, where most coefficients are too fine and some are not; both
// ways agree on the status and on every value.
TEST(Stammbaum, DeepLevelsAgreeWithPairs) {
    TempDir dir;
    std::mt19937 zufall(45);
    std::string datei;
    auto name = [](int g, int k) { return "G" + std::to_string(g) + "-" + std::to_string(k); };
    for (int g = 0; g < 45; ++g)
        for (int k = 0; k < 3; ++k)
            datei +=
                name(g, k) + (g == 0 ? std::string("\t\t\n")
                                     : "\t" + name(g - 1, static_cast<int>(zufall() % 3)) + "\t" +
                                           name(g - 1, static_cast<int>(zufall() % 3)) + "\n");
    Stammbaum s;
    ASSERT_EQ(s.load_file(dir.file("p.txt", datei)), 0);
    struct Zurueck {
        ~Zurueck() { Stammbaum::schichten_ab = 4096; }
    } zurueck;
    int passend = 0;
    for (int32_t i = 0; i < s.count(); i += 7) {
        for (int32_t j = 0; j < s.count(); j += 5) {
            Bruch a, b;
            Stammbaum::schichten_ab = 0;
            const int32_t sa = relationship(s, i, j, a);
            Stammbaum::schichten_ab = SIZE_MAX;
            const int32_t sb = relationship(s, i, j, b);
            ASSERT_EQ(sa, sb) << i << " " << j;
            if (sa == 0) {
                ++passend;
                ASSERT_TRUE(a.zaehler == b.zaehler && a.nenner == b.nenner) << i << " " << j;
            }
        }
    }
    EXPECT_GT(passend, 0);
}

// A chain with a founder married in at every generation: each of them is
// an ancestor of the later chain only, so pairs with the earlier chain end
// at once. Values as the recursion gives them.
TEST(Stammbaum, ChainWithFoundersMarriedIn) {
    TempDir dir;
    std::string datei = "K0\t\t\n";
    const int n = 3000;
    for (int i = 1; i < n; ++i)
        datei += "S" + std::to_string(i) + "\t\t\nK" + std::to_string(i) + "\tK" +
                 std::to_string(i - 1) + "\tS" + std::to_string(i) + "\n";
    Stammbaum s;
    ASSERT_EQ(s.load_file(dir.file("p.txt", datei)), 0);
    auto k = [&](int i) { return s.index_of("K" + std::to_string(i)); };
    auto sf = [&](int i) { return s.index_of("S" + std::to_string(i)); };
    Bruch r;
    ASSERT_EQ(relationship(s, k(n - 1), k(n - 2), r), 0);
    EXPECT_TRUE(r.zaehler == 1 && r.nenner == 2);
    ASSERT_EQ(relationship(s, k(n - 1), k(n - 41), r), 0);
    EXPECT_TRUE(r.zaehler == 1 && r.nenner == int64_t(1) << 40);
    ASSERT_EQ(relationship(s, sf(n - 30), k(n - 1), r), 0);
    EXPECT_TRUE(r.zaehler == 1 && r.nenner == int64_t(1) << 30);
    ASSERT_EQ(relationship(s, sf(n - 30), k(n - 40), r), 0);
    EXPECT_TRUE(r.zaehler == 0 && r.nenner == 1);
    ASSERT_EQ(relationship(s, sf(5), sf(6), r), 0);
    EXPECT_TRUE(r.zaehler == 0 && r.nenner == 1);
    EXPECT_EQ(relationship(s, k(n - 1), k(0), r), 1);
}

// A question whose pairs outgrow the memory allowed for them ends with
// bad_alloc (message 5914 for the word), and the next question is answered
// as if nothing had happened.
TEST(Stammbaum, QuestionBeyondItsMemoryEnds) {
    TempDir dir;
    std::mt19937 zufall(5);
    std::string datei;
    const int breite = 150, generationen = 16;
    auto name = [](int g, int k) { return "G" + std::to_string(g) + "-" + std::to_string(k); };
    for (int g = 0; g < generationen; ++g)
        for (int k = 0; k < breite; ++k)
            datei += name(g, k) +
                     (g == 0 ? "\t\t\n"
                             : "\t" + name(g - 1, static_cast<int>(zufall() % 75)) + "\t" +
                                   name(g - 1, 75 + static_cast<int>(zufall() % 75)) + "\n");
    const std::string pfad = dir.file("p.txt", datei);
    const std::string frage = "p Veko '" + pfad + "'; $ = p veko ('" + name(generationen - 1, 0) +
                              "', '" + name(generationen - 1, 1) + "');";
    Stammbaum s;
    ASSERT_EQ(s.load_file(pfad), 0);
    const int32_t a = s.index_of(name(generationen - 1, 0));
    const int32_t b = s.index_of(name(generationen - 1, 1));
    Bruch r;
    struct Zurueck {
        ~Zurueck() {
            setze_speichergrenze(0);
            Stammbaum::schichten_ab = 4096;
        }
    } zurueck;
    // Pair by pair the table of pairs outgrows a quarter of 4 MB; level by
    // level two levels of 150 by 150 counts outgrow a quarter of 256 KB.
    for (auto [ab, grenze] : {std::pair<size_t, uint64_t>{SIZE_MAX, uint64_t(4) << 20},
                              std::pair<size_t, uint64_t>{0, uint64_t(256) << 10}}) {
        Stammbaum::schichten_ab = ab;
        setze_speichergrenze(grenze);
        EXPECT_THROW(relationship(s, a, b, r), std::bad_alloc);
        ToolResult t = lauf(frage);
        EXPECT_EQ(t.status, 1);
        EXPECT_EQ(t.protokoll.compare(0, 37, "src/osra5914 veko: zu wenig Speicher\n"), 0)
            << t.protokoll;
        ASSERT_EQ(relationship(s, a, a, r), 0);
        EXPECT_TRUE(r.zaehler == 1 && r.nenner == 1);
        setze_speichergrenze(0);
    }
    Stammbaum::schichten_ab = 4096;
    ASSERT_EQ(relationship(s, a, b, r), 0);
    Bezug bezug{s, {}};
    const Bruch e = bezug.r(a, b);
    EXPECT_TRUE(r.zaehler == e.zaehler && r.nenner == e.nenner) << r.zaehler << "/" << r.nenner;
    EXPECT_GT(r.zaehler, 0);
    ToolResult t = lauf(frage);
    EXPECT_EQ(t.status, 0) << t.protokoll;
    EXPECT_EQ(t.ausgabe, std::to_string(e.zaehler) + "/" + std::to_string(e.nenner));
}

// A line of descent of 100,000 generations: no recursion runs out of stack,
// and a fraction finer than 64 bits is refused instead of wrapping.
TEST(Stammbaum, DeepLineOfDescent) {
    TempDir dir;
    std::string datei = "P0\t\t\n";
    for (int i = 1; i < 100000; ++i)
        datei += "P" + std::to_string(i) + "\tP" + std::to_string(i - 1) + "\t\n";
    Stammbaum s;
    ASSERT_EQ(s.load_file(dir.file("p.txt", datei)), 0);
    EXPECT_EQ(s.generation(99999), 99999);
    Bruch r;
    ASSERT_EQ(relationship(s, 99990, 99999, r), 0);
    EXPECT_TRUE(r.zaehler == 1 && r.nenner == 512);
    ASSERT_EQ(relationship(s, 100, 162, r), 0);
    EXPECT_TRUE(r.zaehler == 1 && r.nenner == int64_t(1) << 62);
    EXPECT_EQ(relationship(s, 100, 163, r), 1);
    EXPECT_EQ(relationship(s, 0, 99999, r), 1);
}

// Each refusal ends the run with its message first in the chain.
TEST(OsraVeko, RefusedOperands) {
    TempDir dir;
    dir.file("p.txt", sechs);
    dir.file("kreis.txt", "A\tB\tB\nB\tA\tA\n");
    std::string kette = "P0\t\t\n";
    for (int i = 1; i < 70; ++i)
        kette += "P" + std::to_string(i) + "\tP" + std::to_string(i - 1) + "\t\n";
    dir.file("kette.txt", kette);
    const std::string laden = "p Veko '" + dir.path() + "/p.txt'; ";
    struct {
        std::string programm;
        const char* protokoll;
    } faelle[] = {
        {"p Veko '" + dir.path() + "/gibt_es_nicht.txt';", "src/osra5877 fehler beim veko init\n"},
        {"p Veko '" + dir.path() + "/kreis.txt';", "src/osra5877 fehler beim veko init\n"},
        {"Veko 'p.txt';", "src/osra5868"},
        {"3 Veko 'p.txt';", "src/osra5868"},
        {"p Veko;", "src/osra5868"},
        {"p Veko nie;", "src/osra614 var 'nie' hat ungueltigen typ0\nsrc/osra5871"},
        {"p Veko 5;", "src/osra5873"},
        {"x = 1; x veko (0, 1);", "src/osra5901 veko fehler !!!\n"},
        {"veko (0, 1);", "src/osra5901 veko fehler !!!\n"},
        {laden + "p veko 1;", "src/osra5901 veko fehler !!!\n"},
        {laden + "p veko (0, 1, 2);", "src/osra5901 veko fehler !!!\n"},
        {laden + "p veko (1.5, 0);", "src/osra5908 veko fehler !!!\n"},
        {laden + "p veko (0, 1.5);", "src/osra5911 veko fehler !!!\n"},
        {"p Veko '" + dir.path() + "/kette.txt'; p veko (0, 63);",
         "src/osra5913 veko: Koeffizient passt in keinen 64-bit-Bruch\n"},
        {"x = 1; x vkname 0;", "src/osra5929 operanden fehler bei vkname \n"},
        {laden + "p vkname;", "src/osra5929 operanden fehler bei vkname \n"},
        {laden + "p vkname nie;", "src/osra614 var 'nie' hat ungueltigen typ0\n"
                                  "src/osra5932 operanden fehlen bei vkname \n"},
        {laden + "p vkname 'A';", "src/osra5934 operanden fehlen bei vkname \n"},
        {"vkinit 'p.txt';", "src/osra5920 fehler beim veko init\n"},
        {laden + "p vkinit 'p.txt';", "src/osra5920 fehler beim veko init\n"},
    };
    for (auto& fall : faelle) {
        ToolResult r = lauf(fall.programm);
        EXPECT_EQ(r.status, 1) << fall.programm;
        EXPECT_EQ(r.protokoll.compare(0, std::strlen(fall.protokoll), fall.protokoll), 0)
            << fall.programm << "\n"
            << r.protokoll;
    }
}

TEST(OsraVeko, FinestFractionThatFits) {
    TempDir dir;
    std::string kette = "P0\t\t\n";
    for (int i = 1; i < 70; ++i)
        kette += "P" + std::to_string(i) + "\tP" + std::to_string(i - 1) + "\t\n";
    dir.file("kette.txt", kette);
    ToolResult r = lauf("p Veko '" + dir.path() + "/kette.txt'; $ = p veko ('P62', 'P0');");
    EXPECT_EQ(r.status, 0) << r.protokoll;
    EXPECT_EQ(r.ausgabe, "1/4611686018427387904");
}

} // namespace
