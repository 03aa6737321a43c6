// The one block sink: bytes keep their order over the buffered and the
// direct way, and the first failed write is remembered to the end.
#include "blockausgabe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// Short, longer than the first buffer, long (past the direct limit),
// reserved and counted pieces in turn, and small pieces while the buffer
// grows, give exactly the bytes put, to a file and to a stream.
TEST(BlockAusgabe, ReihenfolgeUeberAlleWege) {
    const std::string mittel(BlockAusgabe::ANFANG + 7, 'M');
    const std::string lang(BlockAusgabe::DIREKT + 3, 'L');
    const std::string riesig(BlockAusgabe::BLOCK + 5, 'R');
    std::string erwartet;
    auto schreiben = [&](BlockAusgabe& aus) {
        erwartet.clear();
        aus.anhaengen("ab", 2);
        aus.anhaengen(mittel);
        aus.anhaengen(lang);
        aus.anhaengen('c');
        aus.fuell(' ', 3);
        aus.zahl(-42, 5);
        char* p = aus.reservieren(riesig.size()); // more than the buffer holds
        std::memcpy(p, riesig.data(), riesig.size());
        aus.belegen(riesig.size());
        aus.anhaengen("z", 1);
        erwartet = "ab" + mittel + lang + "c" + "   " + "  -42" + riesig + "z";
        for (int i = 0; i < 30000; ++i) {
            const std::string stueck = std::to_string(i) + (i % 7 ? "-" : std::string(90, '.'));
            aus.anhaengen(stueck);
            erwartet += stueck;
        }
        EXPECT_EQ(aus.gesamt(), static_cast<int64_t>(erwartet.size()));
        EXPECT_TRUE(aus.abschluss());
    };

    std::ostringstream strom;
    {
        BlockAusgabe aus(nullptr, &strom);
        schreiben(aus);
    }
    EXPECT_TRUE(strom.str() == erwartet);

    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        BlockAusgabe aus(f, nullptr);
        schreiben(aus);
    }
    std::rewind(f);
    std::string gelesen(erwartet.size() + 1, '\0');
    gelesen.resize(std::fread(&gelesen[0], 1, gelesen.size(), f));
    std::fclose(f);
    EXPECT_TRUE(gelesen == erwartet);
}

// Texts of every length up to past the short copies, put by kurz_anhaengen
// beside anhaengen into a sink whose buffer stops growing early: every
// boundary of the buffer falls inside some text, and the bytes stay in order.
TEST(BlockAusgabe, KurzAnhaengenJederLaenge) {
    std::ostringstream strom;
    std::string erwartet;
    {
        BlockAusgabe aus(nullptr, &strom, 1);
        for (size_t runde = 0; runde < 3000; ++runde) {
            const size_t n = (runde * 7) % 71;
            std::string t(n, static_cast<char>('a' + runde % 26));
            if (n) t.back() = '\n';
            if (runde % 5 == 0)
                aus.anhaengen(t);
            else
                aus.kurz_anhaengen(t.data(), t.size());
            erwartet += t;
        }
        EXPECT_EQ(aus.gesamt(), static_cast<int64_t>(erwartet.size()));
        EXPECT_TRUE(aus.abschluss());
    }
    EXPECT_TRUE(strom.str() == erwartet);
}

TEST(BlockAusgabe, ErsterFehlerBleibt) {
    FILE* voll = std::fopen("/dev/full", "wb");
    ASSERT_NE(voll, nullptr);
    BlockAusgabe aus(voll, nullptr);
    aus.anhaengen("x", 1);
    EXPECT_TRUE(aus.gut()); // still in the buffer
    EXPECT_FALSE(aus.abschluss());
    EXPECT_FALSE(aus.gut());
    aus.anhaengen(std::string(BlockAusgabe::BLOCK, 'y'));
    EXPECT_FALSE(aus.abschluss());
    std::fclose(voll);

    std::ostringstream strom;
    strom.setstate(std::ios::badbit);
    BlockAusgabe s(nullptr, &strom);
    s.anhaengen("x", 1);
    EXPECT_FALSE(s.abschluss());
}

} // namespace
