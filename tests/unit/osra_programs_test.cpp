// Runs every Ostrivo program under tests/unit/osra through the interpreter
// and compares output, protocol and status with the program's own comments:
//   // eingabe: L     an input line (L and "\n"); "// eingabe-typed" reads it as typed text
//   // expect: L      an output line;  // expect-n: T  output without line end
//   // protokoll: L   a protocol line; // status: N
#include "gebietsschemata.h"
#include "osra/ausfuehren.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

struct Programm {
    std::string name, text, eingabe, ausgabe, protokoll;
    bool typed = false;
    int status = 0;
};

Programm lade(const std::filesystem::path& pfad) {
    Programm p;
    p.name = pfad.filename().string();
    std::ifstream f(pfad, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    p.text = ss.str();
    std::istringstream zeilen(p.text);
    std::string z;
    auto nach = [&](const char* kopf, std::string& rest) {
        size_t n = std::strlen(kopf);
        if (z.compare(0, n, kopf) != 0) return false;
        rest = z.substr(n);
        return true;
    };
    while (std::getline(zeilen, z)) {
        std::string r;
        if (nach("// eingabe-typed", r))
            p.typed = true;
        else if (nach("// eingabe: ", r))
            p.eingabe += r + "\n";
        else if (nach("// expect: ", r))
            p.ausgabe += r + "\n";
        else if (nach("// expect-n: ", r))
            p.ausgabe += r;
        else if (nach("// protokoll: ", r))
            p.protokoll += r + "\n";
        else if (nach("// status: ", r))
            p.status = std::stoi(r);
    }
    return p;
}

std::vector<std::filesystem::path> programme() {
    std::vector<std::filesystem::path> v;
    for (auto& e : std::filesystem::directory_iterator(VUMO_OSRA_PROGRAMME))
        if (e.path().extension() == ".osra") v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
}

class OsraProgramm : public ::testing::TestWithParam<std::filesystem::path> {};

// While it lives the commands a program runs (system) get LC_ALL=C: what
// they print is part of the expected bytes, and under a German environment
// stat would write its seconds with a decimal comma. The process's own
// locale is not touched; the locale tests set that themselves.
class BefehleImCSchema {
public:
    BefehleImCSchema() {
        if (const char* w = std::getenv("LC_ALL")) vorher = w;
        setenv("LC_ALL", "C", 1);
    }
    ~BefehleImCSchema() {
        if (vorher)
            setenv("LC_ALL", vorher->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    BefehleImCSchema(const BefehleImCSchema&) = delete;
    BefehleImCSchema& operator=(const BefehleImCSchema&) = delete;

private:
    std::optional<std::string> vorher;
};

// One run of p with the fast paths on or off, under a step limit (0 none).
// Programs that write files name them relative: each run has a fresh
// directory, so nothing is left in the tree or shared between runs.
ToolResult laufen(const Programm& p, bool schnell, uint64_t grenze) {
    const BefehleImCSchema befehle;
    TempDir dir;
    struct Zurueck {
        std::filesystem::path alt = std::filesystem::current_path();
        ~Zurueck() { std::filesystem::current_path(alt); }
    } zurueck;
    std::filesystem::current_path(dir.path());
    ToolInput ein = p.eingabe.empty() ? ToolInput::none()
                    : p.typed         ? ToolInput::typed(p.eingabe)
                                      : ToolInput::file(p.eingabe);
    return run_tool(
        [&](Parameter& par) {
            Ausfuehrung wie;
            wie.schnellwege = schnell;
            wie.schritt_grenze = grenze;
            return osra_ausfuehren(par, wie);
        },
        p.text, ein, false);
}

TEST_P(OsraProgramm, LiefertErwartetes) {
    Programm p = lade(GetParam());
    auto r = laufen(p, true, 0);
    EXPECT_EQ(r.ausgabe, p.ausgabe) << p.name;
    EXPECT_EQ(r.protokoll, p.protokoll) << p.name;
    EXPECT_EQ(r.status, p.status) << p.name;
}

// The generic path is the reference of the fast one: every program gives
// the same bytes both ways, and a step limit stops both at the same place.
TEST_P(OsraProgramm, OhneSchnellwegeDasselbe) {
    Programm p = lade(GetParam());
    for (uint64_t grenze : {0, 1, 3, 40, 700}) {
        auto schnell = laufen(p, true, grenze);
        auto generisch = laufen(p, false, grenze);
        EXPECT_EQ(generisch.ausgabe, schnell.ausgabe) << p.name << " grenze " << grenze;
        EXPECT_EQ(generisch.protokoll, schnell.protokoll) << p.name << " grenze " << grenze;
        EXPECT_EQ(generisch.status, schnell.status) << p.name << " grenze " << grenze;
    }
}

// Under the locale a German or Turkish desktop gives the window, every
// program gives its C locale bytes: no decimal comma from printf, float
// texts or the drawing positions, no dotless i from a case folding.
TEST_P(OsraProgramm, UnterDemGebietsschemaDesNutzersDasselbe) {
    Programm p = lade(GetParam());
    for (const char* schema : fremde_gebietsschemata) {
        ProzessGebietsschema unter(schema);
        if (!unter.gesetzt) GTEST_SKIP() << unter.grund;
        for (bool schnell : {true, false}) {
            auto r = laufen(p, schnell, 0);
            EXPECT_EQ(r.ausgabe, p.ausgabe) << p.name << " " << schema;
            EXPECT_EQ(r.protokoll, p.protokoll) << p.name << " " << schema;
            EXPECT_EQ(r.status, p.status) << p.name << " " << schema;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Alle, OsraProgramm, ::testing::ValuesIn(programme()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& i) {
                             std::string n = i.param.stem().string();
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

} // namespace
