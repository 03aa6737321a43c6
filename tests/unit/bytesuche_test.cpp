// The vector searches against byte-by-byte answers, with the 32-byte steps
// on and off, so both step widths and their tails are checked whatever the
// processor has.
#include "bytesuche.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>

namespace {

struct Halt {
    Satzhalt::Art art;
    size_t pos;
    int64_t paare;
};

// The walk's rules one byte at a time: a "\r" stops first, then a hit, then
// "\n\n\n"; a "\n\n" wholly inside the range is a pair.
Halt satz_einfach(const std::string& s, const std::string& lit) {
    Halt h{Satzhalt::ENDE, s.size(), 0};
    for (size_t p = 0; p < s.size(); ++p) {
        if (s[p] == '\r') return {Satzhalt::ANDERS, p, h.paare};
        if (s.compare(p, lit.size(), lit) == 0 && s.size() - p >= lit.size())
            return {Satzhalt::TREFFER, p, h.paare};
        if (s[p] == '\n' && p + 1 < s.size() && s[p + 1] == '\n') {
            if (p + 2 < s.size() && s[p + 2] == '\n') return {Satzhalt::ANDERS, p, h.paare};
            ++h.paare;
        }
    }
    return h;
}

// Texts of a few bytes, so that hits, near hits, pairs and stops are dense;
// lengths cross the 16- and 32-byte steps and their tails.
std::string zufallstext(std::mt19937& zufall, const std::string& alphabet, size_t n) {
    std::string s(n, ' ');
    for (char& c : s) c = alphabet[zufall() % alphabet.size()];
    return s;
}

class Bytesuche : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { breite_schritte(GetParam()); }
    void TearDown() override { breite_schritte(true); }
};

TEST_P(Bytesuche, CountsFindsAndWalksLikeTheByteLoop) {
    std::mt19937 zufall(20261215);
    const std::string lits[] = {"a",
                                "ab",
                                "ba",
                                "aab",
                                "abcab",
                                std::string("x\0y", 3),
                                "abcdefghijklmnopqrstuvwxyz0123456789"};
    const std::string alphabets[] = {"ab\n", "abc\n\r ", std::string("ab\0x\ny", 6),
                                     "abcdefghijklmnopqrstuvwxyz0123456789\n"};
    for (int runde = 0; runde < 600; ++runde) {
        const std::string& alph = alphabets[runde % 4];
        std::string s = zufallstext(zufall, alph, zufall() % 200);
        const std::string& lit = lits[zufall() % 7];
        if (runde % 3 == 0 && s.size() > lit.size())
            s.replace(zufall() % (s.size() - lit.size()), lit.size(), lit);
        SCOPED_TRACE("round " + std::to_string(runde));

        int64_t n = 0;
        for (char c : s) n += c == '\n';
        EXPECT_EQ(zaehle_byte(s.data(), s.data() + s.size(), '\n'), n);

        Bytehaeufigkeit haeufig;
        haeufig.zaehle(s.data(), s.data() + s.size());
        Literalsuche such(lit, haeufig);
        const char* f = such.finde(s.data(), s.size());
        const size_t erwartet = std::string_view(s).find(lit);
        EXPECT_EQ(f ? static_cast<size_t>(f - s.data()) : std::string::npos, erwartet);

        Satzhalt h = such.finde_satz(s.data(), s.data() + s.size());
        Halt soll = satz_einfach(s, lit);
        EXPECT_EQ(h.art, soll.art);
        EXPECT_EQ(static_cast<size_t>(h.pos - s.data()), soll.pos);
        EXPECT_EQ(h.paare, soll.paare);
    }
}

TEST_P(Bytesuche, CountsPastTheLaneLimit) {
    // More than 255 steps of 16 bytes with the byte in every lane.
    std::string s(16 * 300 + 7, '\n');
    s[100] = 'x';
    EXPECT_EQ(zaehle_byte(s.data(), s.data() + s.size(), '\n'), static_cast<int64_t>(s.size() - 1));
}

INSTANTIATE_TEST_SUITE_P(Schrittweiten, Bytesuche, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("Wide") : std::string("Narrow");
                         });

} // namespace
