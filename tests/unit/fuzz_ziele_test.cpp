// The osra fuzz target runs each program in a fresh directory of its own,
// lets the file words in and refuses texts that lead out of that directory
// and the words that reach beyond the machine's files.
#include "fuzz_ziele.h"
#include "osra/wort.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A program with its input as the target takes it: mode byte 0x40 (output
// as a stream), the program, NUL, the input.
FuzzLauf osra(const std::string& programm, const std::string& eingabe = "z\n") {
    std::string daten = std::string(1, '\x40') + programm + '\0' + eingabe;
    return osra_lauf(reinterpret_cast<const uint8_t*>(daten.data()), daten.size());
}

// The working directory and the temporary directory, both empty and private
// to the test, restored afterwards.
class FuzzZielTest : public ::testing::Test {
protected:
    void SetUp() override {
        basis = fs::temp_directory_path() / ("vumo_fuzz_ziele_test." + std::to_string(getpid()));
        fs::create_directories(basis / "arbeit");
        fs::create_directories(basis / "tmp");
        vorher = fs::current_path();
        fs::current_path(basis / "arbeit");
        const char* t = std::getenv("TMPDIR");
        alt_tmp = t ? t : "";
        hatte_tmp = t != nullptr;
        setenv("TMPDIR", (basis / "tmp").c_str(), 1);
    }
    void TearDown() override {
        fs::current_path(vorher);
        if (hatte_tmp)
            setenv("TMPDIR", alt_tmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        fs::remove_all(basis);
    }
    bool leer(const fs::path& d) const { return fs::is_empty(d); }

    fs::path basis, vorher;
    std::string alt_tmp;
    bool hatte_tmp = false;
};

TEST_F(FuzzZielTest, FilesOfARunStayInItsOwnDirectoryWhichIsRemoved) {
    FuzzLauf l = osra("'x\\n' putfile 'spur'; $ = getfile 'spur'; "
                      "svg_open; svg_close 'bild.svg'; $ = len getfile 'bild.svg';");
    ASSERT_TRUE(l.gelaufen);
    EXPECT_EQ(l.status, 0) << l.protokoll;
    EXPECT_EQ(l.ausgabe.substr(0, 2), "x\n");
    EXPECT_GT(l.ausgabe.size(), 3u);
    EXPECT_EQ(fs::current_path(), basis / "arbeit");
    EXPECT_TRUE(leer(basis / "arbeit"));
    EXPECT_TRUE(leer(basis / "tmp"));
    // The next run does not see the last one's files.
    l = osra("$ = '[' + getfile 'spur' + ']';");
    ASSERT_TRUE(l.gelaufen);
    EXPECT_EQ(l.ausgabe, "[]");
}

TEST_F(FuzzZielTest, TextsLeadingOutAndWordsReachingOutAreRefused) {
    const std::string absolut = (basis / "arbeit" / "absolut").string();
    struct Fall {
        std::string programm, eingabe;
    };
    const std::vector<Fall> faelle = {
        {"'x' putfile '" + absolut + "';", ""},
        {"'x' putfile '../hinauf';", ""},
        {"'x' putfile 'a\\x2fb';", ""}, // the "/" made by an escape
        {"'x' putfile 'a' + \"..\";", ""},
        {"'x' putfile &;", "../hinauf\n"}, // a name from the input
        {"'x' putfile &;", absolut + "\n"},
        {"x = system 'true';", ""},
        {"x = sommer ('.', 5);", ""},
        {"x = geturl 'https:x';", ""},
        {"x = ageturl 'x';", ""},
        {"x = putenv 'A=1';", ""},
        {"x = getenv 'HOME';", ""},
        {"melodie 'c';", ""},
        {"melodie1 'c';", ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.programm + " | " + f.eingabe);
        EXPECT_FALSE(osra(f.programm, f.eingabe).gelaufen);
    }
    EXPECT_TRUE(leer(basis / "arbeit"));
    EXPECT_TRUE(leer(basis / "tmp"));

    // A word inside a text, a division and a comment are no reason.
    FuzzLauf l = osra("// a / b\n$ = 'system sommer geturl.' + 6 / 3;");
    ASSERT_TRUE(l.gelaufen);
    EXPECT_EQ(l.ausgabe, "system sommer geturl.2/1");
}

// The run itself tells whether it read a clock or a file time, so the
// comparison of both paths skips exactly those runs: also where a byte the
// scanner refuses stands before the clock (a scan of the text stopped there)
// and where the word that would read it never runs.
TEST_F(FuzzZielTest, TheRunTellsWhetherItReadAClock) {
    const struct {
        std::string programm;
        bool uhr;
    } faelle[] = {
        {"$ = tag;", true},
        {"$ = UHR;", true},
        {"x = CPUZEIT;", true},
        {"x = clock;", true},
        {"x = datum;", true},
        {"srand 'x';", true},
        {"'x' putfile 'a'; d = Rdir '.'; p = Textptr; read (d, p); $ = datum d;", true},
        {"// ag\x01\x03nst\n$ = tag;", true},
        {"// ag\x01\x03nst\n$ = 1;", false},
        {"$ = datum 20240101;", false},
        {"srand 7; $ = rand 10;", false},
        {"d = Rdir '.'; p = Textptr; read (d, p);", false},
        {"if (0) $ = tag;", false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.programm);
        FuzzLauf l = osra(f.programm);
        ASSERT_TRUE(l.gelaufen);
        EXPECT_EQ(l.uhr, f.uhr) << l.protokoll;
    }
}

// Each file word has a seed program under fuzz/osra_saat: none may be
// refused, or the fuzzer would never start from it.
TEST_F(FuzzZielTest, SeedProgramsRun) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(VUMO_FUZZ_SAAT)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::string programm((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
        SCOPED_TRACE(e.path().string());
        FuzzLauf l = osra(programm);
        EXPECT_TRUE(l.gelaufen);
        ++n;
    }
    EXPECT_GT(n, 0u);
}

// A directory opened each round asks the system as a POS move does, but
// counted as one step: "for (;;) { k = Rdir '.'; }" ran 200000 rounds of
// system calls within the limit, and was taken for a hang. Every word that
// opens a file or a directory counts as a POS move, one that replaces a
// file's content as the wait for the disk it is; each round here writes one
// byte, so the output tells how many rounds there were.
TEST_F(FuzzZielTest, WordsThatOpenAFileCountLikeAPosMove) {
    const std::string dateien =
        "'a\\tb\\n' putfile 'f'; '0\\tA\\n' putfile 'idx'; "
        "'1 A\\n\\n' putfile 'dat'; 'A\\t\\t\\nB\\tA\\t\\n' putfile 'stamm';\n";
    const uint64_t suche = Lauf::schritte_je_suche, ersatz = Lauf::schritte_je_ersatz;
    const struct {
        const char* runde;
        uint64_t schritte;
    } faelle[] = {
        {"k = Rdir '.';", suche},          {"t = getfile 'f';", suche},
        {"t getta 'f';", suche},           {"n = v agetfile 'f';", suche},
        {"'a' putfile 'g';", ersatz},      {"svg_open; svg_close 'b.svg';", ersatz},
        {"h = 'dat' nldat 'idx';", suche}, {"h = Nl ('dat', 'idx');", suche},
        {"n = p Veko 'stamm';", suche},
    };
    for (const auto& f : faelle) {
        const std::string programm = dateien + "for (;;) { " + f.runde + " $ = 'x'; }";
        SCOPED_TRACE(programm);
        FuzzLauf l = osra(programm);
        ASSERT_TRUE(l.gelaufen);
        EXPECT_EQ(l.status, 1);
        EXPECT_EQ(l.protokoll.rfind("src/osra709 Schrittgrenze erreicht\n", 0), 0u) << l.protokoll;
        EXPECT_GT(l.ausgabe.size(), 0u);
        EXPECT_LE(l.ausgabe.size(), osra_schritt_grenze / f.schritte);
        // Both ways through the evaluator stop at the same place (the
        // target ends the process where they do not).
        const std::string daten = std::string(1, '\x40') + programm + '\0' + "z\n";
        EXPECT_EQ(
            fuzz_ziel("osra")->lauf(reinterpret_cast<const uint8_t*>(daten.data()), daten.size()),
            1);
    }
}

} // namespace
