// melodie and melodie1 through a tone sink that records instead of waiting:
// the tones played (frequency, duration) and the protocol lines.
#include "osra/ausfuehren.h"
#include "platform/ton.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <utility>
#include <vector>

namespace {

using Toene = std::vector<std::pair<int32_t, int32_t>>;

struct Aufnahme : ToneSink {
    Toene toene;
    void play(int32_t frequenz, int32_t millisekunden) override {
        toene.emplace_back(frequenz, millisekunden);
    }
};

struct Mitschnitt {
    Aufnahme senke;
    Mitschnitt() { tonausgabe_setzen(&senke); }
    ~Mitschnitt() { tonausgabe_setzen(nullptr); }
    ToolResult lauf(const std::string& programm) {
        return run_tool([](Parameter& p) { return osra_ausfuehren(p); }, programm,
                        ToolInput::none(), false);
    }
};

// The protocol that lists every tone after it has played.
std::string liste(const Toene& t) {
    std::string s;
    for (size_t i = 0; i < t.size(); ++i)
        s += std::to_string(i) + ": " + std::to_string(t[i].first) + "\n";
    return s;
}

TEST(OsraMelodie, NotesBecomeTonesAndProtocolLines) {
    struct {
        const char* programm;
        Toene toene;
    } faelle[] = {
        // the first word is only the reference
        {"melodie 'c e g';", {{276, 1500}, {328, 1500}}},
        {"melodie 'c c4 d8. e2';", {{220, 375}, {246, 280}, {276, 750}}},
        // each note in the octave nearest the previous one, a tritone no jump
        {"melodie 'c a';", {{184, 1500}}},
        {"melodie 'g c';", {{440, 1500}}},
        {"melodie 'c f';", {{292, 1500}}},
        {"melodie 'c fis';", {{310, 1500}}},
        {"melodie 'f b';", {{414, 1500}}},
        {"melodie \"c c'\";", {{440, 1500}}},
        {"melodie 'c cis';", {{232, 1500}}},
        {"melodie 'c ces';", {{206, 1500}}},
        // an octave mark after the accidental is ignored
        {"melodie \"c cis'\";", {{232, 1500}}},
        // octave marks of the first word carry over: c' then e above it
        {"melodie \"c' e\";", {{554, 1500}}},
        {"melodie 'c';", {}},
        {"melodie '';", {}},
        {"melodie1 '';", {}},
        {"melodie1 'a c e';", {{220, 1500}, {130, 1500}, {164, 1500}}},
        {"melodie1 \"a a'\";", {{220, 1500}, {440, 1500}}},
        {"melodie1 'a,';", {{110, 1500}}},
        {"melodie1 \"cis'\";", {{276, 1500}}},
        // words that begin with no note letter, and empty words, are skipped
        {"melodie1 'A r h 4 a  c';", {{220, 1500}, {130, 1500}}},
        {"melodie 'c A r h 4  e';", {{276, 1500}}},
        // tabs and line ends separate words as blanks do; a backslash is X
        {"melodie1 'a\\tc\\ne\\\\';", {{220, 1500}, {130, 1500}, {164, 1500}}},
        // a duration number 0 counts as 1; a huge one saturates to 0 ms
        {"melodie1 'a0 a0. a99999999999999999999';", {{220, 1500}, {220, 2250}, {220, 0}}},
    };
    for (auto& fall : faelle) {
        Mitschnitt m;
        ToolResult r = m.lauf(fall.programm);
        EXPECT_EQ(r.status, 0) << fall.programm << r.protokoll;
        EXPECT_EQ(m.senke.toene, fall.toene) << fall.programm;
        EXPECT_EQ(r.protokoll, liste(fall.toene)) << fall.programm;
    }
}

// Whatever fails, fails before the first tone.
TEST(OsraMelodie, RefusedOperandsPlayNothing) {
    struct {
        const char* programm;
        const char* protokoll;
    } faelle[] = {
        {"x = 1; x melodie 'c e';", "src/osra6416 ERR: melodie hat Linksargument!\n"},
        {"melodie;", "src/osra6418 melodie benoetigt rechtsargument\n"},
        {"melodie 5;", "src/osra6422 melodie benoetigt rechts text\n"},
        {"melodie nie;", "src/osra614 var 'nie' hat ungueltigen typ0\n"
                         "src/osra6422 melodie benoetigt rechts text\n"},
        {"x = 1; x melodie1 'a';", "src/osra6511 ERR: melodie hat Linksargument!\n"},
        {"melodie1;", "src/osra6513 melodie benoetigt rechtsargument\n"},
        {"melodie1 1.5;", "src/osra6517 melodie benoetigt rechts text\n"},
    };
    for (auto& fall : faelle) {
        Mitschnitt m;
        ToolResult r = m.lauf(fall.programm);
        EXPECT_EQ(r.status, 1) << fall.programm;
        EXPECT_TRUE(m.senke.toene.empty()) << fall.programm;
        EXPECT_EQ(r.protokoll.substr(0, std::string(fall.protokoll).size()), fall.protokoll)
            << fall.programm << r.protokoll;
    }
}

// Octave marks without end give an infinite or vanishing frequency: it
// saturates instead of overflowing the conversion to an integer.
TEST(OsraMelodie, EndlessOctaveMarksSaturate) {
    Mitschnitt m;
    ToolResult r =
        m.lauf("melodie1 \"a" + std::string(1100, '\'') + " a" + std::string(1100, ',') + "\";");
    EXPECT_EQ(r.status, 0) << r.protokoll;
    EXPECT_EQ(m.senke.toene, (Toene{{2147483646, 1500}, {0, 1500}}));
}

TEST(OsraMelodie, ResultIsIntegerZero) {
    Mitschnitt m;
    ToolResult r = m.lauf("$ = melodie1 'a' + 1;");
    EXPECT_EQ(r.status, 0) << r.protokoll;
    EXPECT_EQ(r.ausgabe, "1");
    EXPECT_EQ(r.protokoll, "0: 220\n");
}

// Without the sound library a melody keeps its time but sounds nothing;
// the protocol gives the loader's words for it, once per melody.
TEST(OsraMelodie, MissingSoundLibraryIsReportedInTheLoadersWords) {
    const char* name = "libvumo-fehlt.so.2";
    ASSERT_EQ(dlopen(name, RTLD_NOW), nullptr);
    const std::string lader = dlerror();
    ton_test_bibliothek(name);
    ToolResult r = run_tool([](Parameter& p) { return osra_ausfuehren(p); },
                            "melodie1 'a64'; melodie 'c c64';", ToolInput::none(), false);
    ton_test_bibliothek(nullptr);
    EXPECT_EQ(r.status, 0) << r.protokoll;
    const std::string text = " tonbibliothek fehlt, die toene werden nur abgewartet: " + lader;
    EXPECT_EQ(r.protokoll, "src/osra6514" + text + "\n0: 220\nsrc/osra6419" + text + "\n0: 220\n");
}

} // namespace
