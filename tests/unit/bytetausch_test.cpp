// The vector kernels against the byte loops: CHARCON's rule sets of single
// bytes and the code-page byte tables must give the same bytes and counts
// under every kernel, at every length around the vector steps.
#include "bytetausch.h"
#include "charcon.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct Kernwahl {
    Bytekern kern;
    const char* name;
};
const Kernwahl vektorkerne[] = {{Bytekern::SSE2, "SSE2"}, {Bytekern::AVX2, "AVX2"}};

class BytetauschTest : public ::testing::Test {
protected:
    void TearDown() override {
        bytekern_zuruecksetzen();
        charcon_reset_prozess_werte();
    }
    // The kernels this processor has; a missing one is said, not hidden.
    std::vector<Kernwahl> kerne() {
        std::vector<Kernwahl> k;
        for (const Kernwahl& w : vektorkerne) {
            if (bytekern_setzen(w.kern))
                k.push_back(w);
            else
                std::printf("note: this processor has no %s: its kernel is not tested\n", w.name);
        }
        bytekern_zuruecksetzen();
        return k;
    }
};

std::string hex(unsigned char b) {
    char t[8];
    std::snprintf(t, sizeof t, "\\x%02X", b);
    return t;
}

// A byte drawn mostly from a few values, so that rules meet the input often;
// the few include NUL and bytes from 0x80 on.
unsigned char byte_aus(std::mt19937& zufall, const std::vector<unsigned char>& haeufig) {
    if (zufall() % 4 == 0) return static_cast<unsigned char>(zufall());
    return haeufig[zufall() % haeufig.size()];
}

struct Regelsatz {
    std::string steuer;
    std::vector<unsigned char> bytes; // the from bytes
};

// anzahl rules of one byte each: to one byte, to the byte itself or to
// nothing; now and then a second rule for the same byte behind the first
// (which never applies), or one that starts a longer match (which keeps
// the run on the byte loop).
Regelsatz regeln(std::mt19937& zufall, int anzahl, bool laengere) {
    Regelsatz r;
    for (int i = 0; i < anzahl; ++i) {
        const unsigned char von = i == 0 ? 0 : static_cast<unsigned char>(zufall());
        r.bytes.push_back(von);
        std::string nach;
        switch (zufall() % 4) {
        case 0:
            break; // dropped
        case 1:
            nach = hex(von);
            break;
        default:
            nach = hex(static_cast<unsigned char>(zufall()));
            break;
        }
        r.steuer += hex(von) + "=" + nach + ";\n";
        if (zufall() % 8 == 0) r.steuer += hex(von) + hex(von) + "=XY;\n";
    }
    if (laengere) r.steuer = hex(r.bytes.back()) + "\\x41=long;\n" + r.steuer;
    return r;
}

ToolResult charcon_mit(Bytekern k, const std::string& steuer, const std::string& ein) {
    EXPECT_TRUE(bytekern_setzen(k));
    ToolResult r = run_tool(charcon, steuer, ToolInput::file(ein));
    bytekern_zuruecksetzen();
    return r;
}

std::vector<size_t> laengen(std::mt19937& zufall) {
    std::vector<size_t> n;
    for (size_t i = 1; i <= 70; ++i) n.push_back(i);
    for (size_t i : {95, 96, 97, 127, 128, 129, 255, 256, 257}) n.push_back(i);
    n.push_back(1000 + zufall() % 3000);
    return n;
}

} // namespace

TEST_F(BytetauschTest, RegelnWieDieByteSchleife) {
    std::mt19937 zufall(39);
    const struct {
        int anzahl;
        bool laengere;
    } saetze[] = {{1, false},  {2, false},  {3, false},  {5, false},   {12, false},
                  {16, false}, {17, false}, {40, false}, {200, false}, {3, true}};
    for (const Kernwahl& w : kerne()) {
        for (const auto& s : saetze) {
            for (int runde = 0; runde < 4; ++runde) {
                const Regelsatz r = regeln(zufall, s.anzahl, s.laengere);
                std::vector<unsigned char> haeufig = r.bytes;
                haeufig.insert(haeufig.end(), {0x00, 0x41, 0x80, 0xC3, 0xFF});
                for (size_t n : laengen(zufall)) {
                    std::string ein(n, '\0');
                    for (char& c : ein) c = static_cast<char>(byte_aus(zufall, haeufig));
                    const ToolResult soll = charcon_mit(Bytekern::SCHLEIFE, r.steuer, ein);
                    const ToolResult ist = charcon_mit(w.kern, r.steuer, ein);
                    ASSERT_EQ(soll.status, 0) << r.steuer;
                    ASSERT_TRUE(ist.ausgabe == soll.ausgabe)
                        << w.name << " " << s.anzahl << " rules, " << n << " bytes:\n"
                        << r.steuer;
                    ASSERT_EQ(ist.protokoll, soll.protokoll) << w.name << ", " << n << " bytes";
                }
            }
        }
    }
}

// Past the output buffer's first fill and the input's first block, with a
// rule on almost every byte and one that drops bytes.
TEST_F(BytetauschTest, UeberDieBlockgrenzen) {
    std::mt19937 zufall(35);
    std::string ein(1000000 + 70000, '\0');
    for (char& c : ein) c = static_cast<char>("ab\x80\0"[zufall() % 4]);
    for (const char* steuer : {"a=A;", "a=;\n\\x80=b;", "a=b;\nb=a;\n\\00=;\n\\x80=\\x80;"}) {
        const ToolResult soll = charcon_mit(Bytekern::SCHLEIFE, steuer, ein);
        for (const Kernwahl& w : kerne()) {
            const ToolResult ist = charcon_mit(w.kern, steuer, ein);
            EXPECT_TRUE(ist.ausgabe == soll.ausgabe) << w.name << " " << steuer;
            EXPECT_EQ(ist.protokoll, soll.protokoll) << w.name << " " << steuer;
        }
    }
}

// The kernel alone on whole tables, up to every byte value with a rule:
// beyond sixteen AVX2 looks up nibble tables and SSE2 leaves it to the loop.
TEST_F(BytetauschTest, GanzeTabellen) {
    std::mt19937 zufall(1252);
    for (int regeln : {1, 2, 4, 9, 16, 17, 60, 256}) {
        Byteabbildung a;
        for (int i = 0; i < regeln; ++i) {
            const unsigned b = regeln == 256 ? static_cast<unsigned>(i) : zufall() % 256;
            a.art[b] = zufall() % 5 == 0 ? Byteabbildung::GELOESCHT : Byteabbildung::ERSETZT;
            a.neu[b] = static_cast<uint8_t>(zufall());
        }
        std::string ein(4099, '\0');
        for (char& c : ein) c = static_cast<char>(zufall());
        std::vector<Kernwahl> alle = kerne();
        alle.push_back({Bytekern::SCHLEIFE, "loop"});
        for (const Kernwahl& w : alle) {
            ASSERT_TRUE(bytekern_setzen(w.kern));
            const Bytetausch t(a);
            // From every start within a vector, so the loads stand anywhere.
            for (size_t vorn = 0; vorn < 33; ++vorn) {
                std::string aus(ein.size(), '\0');
                int64_t anz = 0;
                const auto* p = reinterpret_cast<const unsigned char*>(ein.data()) + vorn;
                aus.resize(t.anwenden(p, ein.size() - vorn, aus.data(), anz));
                std::string soll;
                int64_t soll_anz = 0;
                for (size_t i = vorn; i < ein.size(); ++i) {
                    const unsigned char b = static_cast<unsigned char>(ein[i]);
                    soll_anz += a.art[b] != Byteabbildung::BLEIBT;
                    if (a.art[b] == Byteabbildung::ERSETZT)
                        soll.push_back(static_cast<char>(a.neu[b]));
                    if (a.art[b] == Byteabbildung::BLEIBT) soll.push_back(ein[i]);
                }
                ASSERT_TRUE(aus == soll) << w.name << " " << regeln << " rules from " << vorn;
                ASSERT_EQ(anz, soll_anz) << w.name << " " << regeln << " rules from " << vorn;
            }
        }
        bytekern_zuruecksetzen();
    }
}

TEST_F(BytetauschTest, CodeSeitenTabellen) {
    std::mt19937 zufall(850);
    std::string ein(70001, '\0');
    for (char& c : ein) c = static_cast<char>(zufall());
    for (auto entry : {dos2win, win2dos}) {
        ASSERT_TRUE(bytekern_setzen(Bytekern::SCHLEIFE));
        const ToolResult soll = run_tool(entry, "", ToolInput::file(ein));
        ASSERT_EQ(soll.protokoll, "70001 Zeichen konvertiert\n");
        for (const Kernwahl& w : kerne()) {
            ASSERT_TRUE(bytekern_setzen(w.kern));
            const ToolResult ist = run_tool(entry, "", ToolInput::file(ein));
            EXPECT_TRUE(ist.ausgabe == soll.ausgabe) << w.name;
            EXPECT_EQ(ist.protokoll, soll.protokoll) << w.name;
        }
        bytekern_zuruecksetzen();
    }
}
