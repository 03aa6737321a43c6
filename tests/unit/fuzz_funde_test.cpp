// Every input that ever made a fuzz target crash, hang or run out of memory
// is kept under tests/fuzz/<target>/ and run again here, through the same
// target code the fuzzer drives, so that a mended fault stays mended.
#include "quelle.h"
#include "fuzz_ziele.h"
#include "platform/speicher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(FuzzFunde, EveryKeptInputRunsThrough) {
    const fs::path wurzel = VUMO_FUZZ_FUNDE;
    ASSERT_TRUE(fs::is_directory(wurzel));
    size_t gelaufen = 0;
    for (const auto& dir : fs::directory_iterator(wurzel)) {
        if (!dir.is_directory()) continue;
        const std::string name = dir.path().filename().string();
        const FuzzZiel* ziel = fuzz_ziel(name.c_str());
        ASSERT_NE(ziel, nullptr) << "no fuzz target named " << name;
        std::vector<fs::path> dateien;
        for (const auto& f : fs::directory_iterator(dir.path()))
            if (f.is_regular_file()) dateien.push_back(f.path());
        std::sort(dateien.begin(), dateien.end());
        for (const fs::path& f : dateien) {
            SCOPED_TRACE(f.string());
            std::ifstream in(f, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
            // A fault shows as a sanitizer report or a time-out of the test.
            ziel->lauf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++gelaufen;
        }
    }
    setze_blockgroesse(0);
    setze_speichergrenze(0);
    EXPECT_GT(gelaufen, 0u);
}
