// The word interface holds: no file of the interpreter outside its core
// reaches interpreter.h, directly or through another header of src/osra, so
// a change inside the interpreter recompiles no word group.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    "scanmuster.cpp", "scanner.cpp",   "schnellwege.cpp", "zuweisung.cpp", "ganz_lesen.h",
};

// The headers of src/osra that a file includes, by their file names.
std::vector<std::string> eingebunden(const std::string& datei) {
    std::ifstream f(ordner / datei);
    EXPECT_TRUE(f) << datei;
    std::vector<std::string> namen;
    std::string zeile;
    while (std::getline(f, zeile)) {
        if (zeile.rfind("#include \"", 0) != 0) continue;
        const size_t anfang = zeile.find('"') + 1;
        std::string name = zeile.substr(anfang, zeile.find('"', anfang) - anfang);
        if (name.rfind("osra/", 0) == 0) name.erase(0, 5);
        if (fs::exists(ordner / name)) namen.push_back(name);
    }
    return namen;
}

bool erreicht(const std::string& datei, const std::string& ziel, std::set<std::string>& gesehen) {
    if (!gesehen.insert(datei).second) return false;
    for (const std::string& h : eingebunden(datei))
        if (h == ziel || erreicht(h, ziel, gesehen)) return true;
    return false;
}

bool erreicht(const std::string& datei, const std::string& ziel) {
    std::set<std::string> gesehen;
    return erreicht(datei, ziel, gesehen);
}

TEST(WortSchnittstelle, NoFileOutsideTheCoreReachesTheInterpreter) {
    // The search itself finds the way through a header, or the test would
    // pass on anything.
    ASSERT_TRUE(erreicht("evaluator.cpp", "interpreter.h"));
    ASSERT_TRUE(erreicht("operanden.cpp", "wort.h"));
    ASSERT_TRUE(erreicht("mathe.cpp", "wort.h"));
    for (const auto& e : fs::directory_iterator(ordner)) {
        const std::string name = e.path().filename().string();
        if (name == "interpreter.h" || kern.count(name)) continue;
        EXPECT_FALSE(erreicht(name, "interpreter.h")) << name << " includes the interpreter's core";
    }
}

} // namespace
