// Title records: where they end, what a stored offset gives back.
#include "recordreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <string>
#include <vector>

namespace {

struct Records {
    std::vector<std::string> texts;
    std::vector<int64_t> pos_after;
};

Records read_all(const std::string& bytes) {
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    RecordReader r;
    r.fp = f;
    Records out;
    while (r.read() == 0) {
        out.texts.emplace_back(r.buf.data(), static_cast<size_t>(r.size));
        out.pos_after.push_back(r.pos);
        // The invariants every user relies on.
        EXPECT_EQ(r.lines[0], r.buf.data());
        int64_t sum = 0;
        for (int i = 0; i < r.nlines; ++i) {
            if (i + 1 < r.nlines) {
                EXPECT_EQ(r.lines[i + 1], r.lines[i] + r.lens[i]);
            }
            sum += r.lens[i];
        }
        EXPECT_EQ(r.size, sum + 1);
        EXPECT_EQ(r.buf[r.size], '\0');
        EXPECT_EQ(r.buf[r.size - 1], '\n');
        EXPECT_EQ(r.buf[r.size - 2], '\n');
    }
    EXPECT_EQ(r.nlines, 0);
    std::fclose(f);
    return out;
}

} // namespace

TEST(RecordReader, RecordsAndOffsets) {
    using S = std::vector<std::string>;
    using P = std::vector<int64_t>;
    struct Case {
        std::string in;
        S texts;
        P after;
    } cases[] = {
        {"a\nb\n\nc\n", S{"a\nb\n\n", "c\n\n"}, P{5, 7}},
        {"a\r\nb\r\n\r\nc", S{"a\nb\n\n", "c\n\n"}, P{8, 9}},
        {"a\n\n\nb\n\n", S{"a\n\n"}, P{3}}, // a second empty line ends the file for readers
        {"\na\n\n", S{}, P{}},
        {"", S{}, P{}},
        {"a\n  \nb\n", S{"a\n  \nb\n\n"}, P{7}}, // blanks do not end a record
        {std::string("a\0b\n\n", 5), S{std::string("a\0b\n\n", 5)}, P{5}},
    };
    for (const auto& c : cases) {
        auto got = read_all(c.in);
        EXPECT_EQ(got.texts, c.texts) << c.in;
        EXPECT_EQ(got.pos_after, c.after) << c.in;
    }
}

TEST(RecordReader, StoredOffsetReadsTheRecordAgain) {
    std::string bytes = "0000 one\n3000 two\n\n0000 three\n\n";
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    RecordReader r;
    r.fp = f;
    ASSERT_EQ(r.read(), 0);
    ASSERT_EQ(r.read(), 0);
    std::string second(r.buf.data(), r.size);
    int64_t end = r.pos;
    EXPECT_EQ(r.read(), 1);
    EXPECT_EQ(r.pos, end) << "a failed read leaves pos";
    r.pos = 19;
    ASSERT_EQ(r.read(), 0);
    EXPECT_EQ(std::string(r.buf.data(), r.size), second);
    EXPECT_EQ(r.nlines, 1);
    EXPECT_EQ(r.lens[0], 11);
    std::fclose(f);
}

// The reader skips the seek when the file already stands at pos; a user that
// moved the file in between must still get the record at pos.
TEST(RecordReader, FileMovedByTheUserIsSoughtBack) {
    std::string bytes = "0000 one\n\n0000 two\n\n";
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    RecordReader r;
    r.fp = f;
    ASSERT_EQ(r.read(), 0);
    std::fseek(f, 3, SEEK_SET);
    ASSERT_EQ(r.read(), 0);
    EXPECT_EQ(std::string(r.buf.data(), r.size), "0000 two\n\n");
    std::fclose(f);
}

// The reader keeps its buffer from record to record; a read that failed must
// not stay in it: once the user cleared the file, the record at pos comes.
TEST(RecordReader, ReadErrorIsAskedAgain) {
    struct Zustand {
        bool fehlgeschlagen = false;
        std::string rest = "0000 eins\n\n";
    };
    cookie_io_functions_t io{};
    io.read = [](void* c, char* ziel, size_t n) -> ssize_t {
        Zustand& z = *static_cast<Zustand*>(c);
        if (!z.fehlgeschlagen) {
            z.fehlgeschlagen = true;
            return -1;
        }
        const size_t k = std::min(n, z.rest.size());
        std::memcpy(ziel, z.rest.data(), k);
        z.rest.erase(0, k);
        return static_cast<ssize_t>(k);
    };
    io.seek = [](void*, off64_t* off, int) { return *off == 0 ? 0 : -1; };
    io.close = [](void* c) {
        delete static_cast<Zustand*>(c);
        return 0;
    };
    FILE* f = fopencookie(new Zustand, "r", io);
    RecordReader r;
    r.fp = f;
    EXPECT_EQ(r.read(), 2);
    std::clearerr(f);
    ASSERT_EQ(r.read(), 0);
    EXPECT_EQ(std::string(r.buf.data(), static_cast<size_t>(r.size)), "0000 eins\n\n");
    std::fclose(f);
}
