// The word interface holds: no file of the interpreter outside its core
// reaches interpreter.h or the program records, so a change inside the
// interpreter recompiles no word group; and the window, the bench drivers,
// the fuzz main, the tool fixture and the rest of the library run programs
// through ausfuehren.h alone. The facts are the build's: every file the
// compiler read for each source, whatever the form of its include.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path ordner = VUMO_OSRA_QUELLEN;

// The run, scanner, parser, evaluator, binder, assignment, output, the scanf
// pattern compiler and the operand reads, which work on frames and streams.
const std::set<std::string> kern = {
    "ausgabe.cpp",    "evaluator.cpp", "operanden.cpp",   "parser.cpp",    "run.cpp",
    "scanmuster.cpp", "scanner.cpp",   "schnellwege.cpp", "zuweisung.cpp",
};

const fs::path& wurzel() {
    static const fs::path w = fs::canonical(ordner).parent_path().parent_path();
    return w;
}

// For each source of the tree that the build compiled, the files of the
// tree it read (paths from the root). The deps log names the object, then
// the source, then every header, relative to the build tree.
const std::map<std::string, std::set<std::string>>& fakten() {
    static const std::map<std::string, std::set<std::string>> alle = [] {
        std::map<std::string, std::set<std::string>> m;
        std::ifstream f(VUMO_BAUFAKTEN);
        EXPECT_TRUE(f) << VUMO_BAUFAKTEN << " (written by the ctest entry baufakten)";
        std::map<std::string, std::string> im_baum; // as written -> from the root, "" outside
        const auto vom_baum = [&](const std::string& name) -> const std::string& {
            auto [it, neu] = im_baum.emplace(name, "");
            if (neu) {
                std::error_code ec;
                const fs::path p = fs::weakly_canonical(fs::path(VUMO_BAUBAUM) / name, ec);
                const fs::path rel = p.lexically_relative(wurzel());
                if (!ec && !rel.empty() && *rel.begin() != "..") it->second = rel.generic_string();
            }
            return it->second;
        };
        std::string zeile;
        std::set<std::string>* gelesen = nullptr;
        bool erste = false;
        while (std::getline(f, zeile)) {
            if (zeile.empty()) continue;
            if (zeile[0] != ' ') {
                gelesen = nullptr;
                erste = true;
                continue;
            }
            const std::string& name = vom_baum(zeile.substr(zeile.find_first_not_of(' ')));
            if (erste) {
                erste = false;
                gelesen = name.empty() ? nullptr : &m[name];
            } else if (gelesen && !name.empty()) {
                gelesen->insert(name);
            }
        }
        return m;
    }();
    return alle;
}

// Whether the build saw the source datei read ziel (both from the root).
bool erreicht(const std::string& datei, const std::string& ziel) {
    const auto it = fakten().find(datei);
    if (it == fakten().end()) {
        ADD_FAILURE() << "the build has no facts of " << datei << " (build the whole tree)";
        return false;
    }
    return it->second.count(ziel) != 0;
}

// The sources below teil of the tree (a directory from the root).
std::vector<std::string> quellen(const std::string& teil) {
    std::vector<std::string> q;
    for (const auto& e : fs::recursive_directory_iterator(wurzel() / teil))
        if (e.path().extension() == ".cpp")
            q.push_back(e.path().lexically_relative(wurzel()).generic_string());
    return q;
}

bool im_kern(const std::string& datei) {
    return kern.count(fs::path(datei).filename().string()) != 0;
}

TEST(WortSchnittstelle, TheBuildHasFactsOfEverySource) {
    for (const char* teil : {"src", "gui", "bench", "fuzz", "tests/support", "tests/unit"})
        for (const std::string& d : quellen(teil))
            EXPECT_TRUE(fakten().count(d)) << "the build has no facts of " << d;
}

TEST(WortSchnittstelle, NoFileOutsideTheCoreReachesTheInterpreter) {
    // The facts hold a real way through a header, or the test would pass
    // on anything.
    ASSERT_TRUE(erreicht("src/osra/evaluator.cpp", "src/osra/interpreter.h"));
    ASSERT_TRUE(erreicht("src/osra/operanden.cpp", "src/osra/wort.h"));
    ASSERT_TRUE(erreicht("src/osra/mathe.cpp", "src/osra/wort.h"));
    for (const std::string& d : quellen("src/osra")) {
        if (im_kern(d)) continue;
        EXPECT_FALSE(erreicht(d, "src/osra/interpreter.h"))
            << d << " includes the interpreter's core";
    }
}

TEST(WortSchnittstelle, NoWordGroupReachesTheProgramRecords) {
    ASSERT_TRUE(erreicht("src/osra/parser.cpp", "src/osra/programm.h"));
    for (const std::string& d : quellen("src/osra")) {
        if (im_kern(d) || d == "src/osra/programm.cpp") continue;
        EXPECT_FALSE(erreicht(d, "src/osra/programm.h")) << d << " includes the program records";
    }
}

TEST(WortSchnittstelle, EverythingOutsideTheInterpreterRunsProgramsThroughItsHeader) {
    ASSERT_TRUE(erreicht("gui/verzweige.cpp", "src/osra/ausfuehren.h"));
    ASSERT_TRUE(erreicht("tests/unit/osra_core_test.cpp", "src/osra/interpreter.h"));
    ASSERT_TRUE(erreicht("fuzz/fuzz_main.cpp", "tests/support/fuzz_ziele.h"));
    std::vector<std::string> dateien;
    for (const std::string& d : quellen("src"))
        if (d.rfind("src/osra/", 0) != 0) dateien.push_back(d);
    for (const char* teil : {"gui", "bench", "fuzz", "tests/support"})
        for (const std::string& d : quellen(teil))
            // The fuzz targets ask the scanner whether a program leaves its
            // directory before they run it.
            if (d != "tests/support/fuzz_ziele.cpp") dateien.push_back(d);
    for (const std::string& d : dateien) {
        EXPECT_FALSE(erreicht(d, "src/osra/interpreter.h"))
            << d << " includes the interpreter's core";
        EXPECT_FALSE(erreicht(d, "src/osra/programm.h")) << d << " includes the program records";
    }
}

} // namespace
