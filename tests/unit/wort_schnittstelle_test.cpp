// The word interface holds: no file of the interpreter outside its core
// reaches interpreter.h or the program records, directly or through another
// header of src/osra, so a change inside the interpreter recompiles no word
// group; and the window and the bench driver run programs through
// ausfuehren.h alone.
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

// The headers a file includes that are files of the tree: beside it, or
// under src/ (as "osra/wort.h" names one).
std::vector<fs::path> eingebunden(const fs::path& datei) {
    std::ifstream f(datei);
    EXPECT_TRUE(f) << datei;
    std::vector<fs::path> namen;
    std::string zeile;
    while (std::getline(f, zeile)) {
        if (zeile.rfind("#include \"", 0) != 0) continue;
        const size_t anfang = zeile.find('"') + 1;
        const std::string name = zeile.substr(anfang, zeile.find('"', anfang) - anfang);
        for (const fs::path& ort : {datei.parent_path(), ordner.parent_path()})
            if (fs::exists(ort / name)) {
                namen.push_back(fs::canonical(ort / name));
                break;
            }
    }
    return namen;
}

bool erreicht(const fs::path& datei, const std::string& ziel, std::set<fs::path>& gesehen) {
    if (!gesehen.insert(datei).second) return false;
    for (const fs::path& h : eingebunden(datei))
        if ((h.parent_path() == fs::canonical(ordner) && h.filename() == ziel) ||
            erreicht(h, ziel, gesehen))
            return true;
    return false;
}

// Whether the file reaches the header ziel of src/osra; datei is a name in
// src/osra or a path from the root of the tree.
bool erreicht(const std::string& datei, const std::string& ziel) {
    std::set<fs::path> gesehen;
    const fs::path pfad = datei.find('/') == std::string::npos
                              ? ordner / datei
                              : ordner.parent_path().parent_path() / datei;
    return erreicht(fs::canonical(pfad), ziel, gesehen);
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

TEST(WortSchnittstelle, NoWordGroupReachesTheProgramRecords) {
    ASSERT_TRUE(erreicht("parser.cpp", "programm.h"));
    for (const auto& e : fs::directory_iterator(ordner)) {
        const std::string name = e.path().filename().string();
        if (name == "programm.h" || name == "programm.cpp" || name == "interpreter.h" ||
            kern.count(name))
            continue;
        EXPECT_FALSE(erreicht(name, "programm.h")) << name << " includes the program records";
    }
}

TEST(WortSchnittstelle, TheWindowAndTheBenchRunProgramsThroughTheirHeader) {
    ASSERT_TRUE(erreicht("gui/verzweige.cpp", "ausfuehren.h"));
    ASSERT_TRUE(erreicht("tests/unit/osra_core_test.cpp", "interpreter.h"));
    const fs::path wurzel = ordner.parent_path().parent_path();
    std::vector<std::string> dateien = {"tests/support/tool_fixture.cpp",
                                        "tests/support/tool_fixture.h"};
    for (const char* teil : {"gui", "bench"})
        for (const auto& e : fs::directory_iterator(wurzel / teil)) {
            const std::string ext = e.path().extension().string();
            if (ext == ".cpp" || ext == ".h")
                dateien.push_back(std::string(teil) + "/" + e.path().filename().string());
        }
    for (const std::string& d : dateien)
        EXPECT_FALSE(erreicht(d, "interpreter.h")) << d << " includes the interpreter's core";
}

} // namespace
