// A sparse file of 5 GiB: the tools that take offsets reach bytes beyond
// 4 GiB, where 32-bit offsets would wrap round to the file's start.
#include "addsub.h"
#include "hexdump.h"
#include "recordreader.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int64_t GIB = int64_t(1) << 30;
constexpr int64_t GROESSE = 5 * GIB;
constexpr int64_t SATZ = 4 * GIB + 4096; // where a record stands, beyond 4 GiB
const std::string TEXT = "000 4711\n013 beyond\n\n";

class GrosseDatei : public ::testing::Test {
protected:
    TempDir dir;
    std::string name;

    void SetUp() override {
        name = dir.path() + "/gross.dat";
        int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Only the few bytes written take room on the disk.
        ASSERT_EQ(ftruncate(fd, GROESSE), 0);
        ASSERT_EQ(pwrite(fd, "HEAD", 4, 0), 4);
        ASSERT_EQ(pwrite(fd, TEXT.data(), TEXT.size(), SATZ), static_cast<ssize_t>(TEXT.size()));
        ASSERT_EQ(pwrite(fd, "TAIL", 4, GROESSE - 4), 4);
        ::close(fd);
    }

    // The entry on the big file as input, output to a small temporary file.
    ToolResult lauf(const ToolEntry& entry, const std::string& steuer) {
        FILE* ein = std::fopen(name.c_str(), "rb");
        EXPECT_NE(ein, nullptr);
        ToolResult r =
            run_tool(entry, steuer, ToolInput::none(), true, [&](Parameter& p) { p.ein = ein; });
        return r; // run_tool closes the input it finds in the Parameter
    }
};

} // namespace

TEST_F(GrosseDatei, HexdumpBegBeyondFourGib) {
    ToolResult r = lauf(hexdump, "beg=" + std::to_string(SATZ) + " len=4");
    EXPECT_EQ(r.status, 0) << r.protokoll;
    EXPECT_EQ(r.protokoll, "4 Zeichen ausgegeben");
    EXPECT_EQ(r.ausgabe.substr(13, 8), "30303020");
    EXPECT_EQ(r.ausgabe.substr(51, 4), "000 ");

    r = lauf(hexdump, "beg=-4");
    EXPECT_EQ(r.ausgabe.substr(51, 4), "TAIL");
}

TEST_F(GrosseDatei, AddsubCutsBeyondFourGib) {
    auto addsub = [](Parameter& p) { return Addsub().addsub(p); };
    ToolResult r = lauf(addsub, "subanf=" + std::to_string(GROESSE - 4));
    EXPECT_EQ(r.status, 0) << r.protokoll;
    EXPECT_EQ(r.ausgabe, "TAIL");
    EXPECT_EQ(r.protokoll, "ADDSUB hat          4 Bytes kopiert \n");

    r = lauf(addsub,
             "subanf=" + std::to_string(SATZ) + ";subend=" + std::to_string(GROESSE - SATZ - 8));
    EXPECT_EQ(r.ausgabe, "000 4711");

    r = lauf(addsub, "subend=" + std::to_string(GROESSE - 4));
    EXPECT_EQ(r.ausgabe, "HEAD");
}

TEST_F(GrosseDatei, RecordReaderPositionsBeyondFourGib) {
    RecordReader rec;
    rec.fp = std::fopen(name.c_str(), "rb");
    ASSERT_NE(rec.fp, nullptr);
    rec.pos = SATZ;
    ASSERT_EQ(rec.read(), 0);
    EXPECT_EQ(std::string(rec.buf.data(), static_cast<size_t>(rec.size)),
              "000 4711\n013 beyond\n\n");
    EXPECT_EQ(rec.pos, SATZ + static_cast<int64_t>(TEXT.size()));
    // Back to it from the start of the file.
    std::fseek(rec.fp, 0, SEEK_SET);
    rec.pos = SATZ;
    ASSERT_EQ(rec.read(), 0);
    EXPECT_EQ(rec.nlines, 2);
    std::fclose(rec.fp);
}
