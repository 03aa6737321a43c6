// The one input source: lines, blocks and the whole view give the same bytes
// at every block size, over a file, a pipe, a descriptor and typed text; a
// failed read stays a failure and is never taken for the end.
#include "quelle.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Zeilen = std::vector<std::string>;

FILE* datei_mit(const std::string& bytes) {
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// Every line with its offset as position() gives it before the read.
Zeilen alle_zeilen(Quelle& q, std::vector<int64_t>* wo = nullptr) {
    Zeilen out;
    std::string z = "alt";
    for (;;) {
        const int64_t p = q.position();
        if (q.zeile(z) != Quelle::GELESEN) break;
        out.push_back(z);
        if (wo) wo->push_back(p);
    }
    EXPECT_TRUE(z.empty()) << "the end leaves the line empty";
    return out;
}

// The lines cut the way the tuned scans cut them: from the blocks, the rest
// of a line kept in front of the next block.
Zeilen zeilen_aus_bloecken(Quelle& q) {
    Zeilen out;
    const char* cur = q.daten();
    for (;;) {
        q.mehr(cur);
        const char* e = q.datenende();
        cur = q.daten();
        for (const char* lf; (lf = static_cast<const char*>(
                                  std::memchr(cur, '\n', static_cast<size_t>(e - cur))));) {
            out.emplace_back(cur, lf + 1);
            cur = lf + 1;
        }
        if (q.zu_ende()) {
            if (cur < e) out.push_back(std::string(cur, e) + "\n");
            return out;
        }
    }
}

// A stdio stream that hands out its bytes and then fails.
FILE* bricht_ab_nach(const std::string& bytes) {
    struct Zustand {
        std::string rest;
    };
    cookie_io_functions_t f{};
    f.read = [](void* c, char* ziel, size_t n) -> ssize_t {
        std::string& rest = static_cast<Zustand*>(c)->rest;
        if (rest.empty()) return -1;
        const size_t k = std::min(n, rest.size());
        std::memcpy(ziel, rest.data(), k);
        rest.erase(0, k);
        return static_cast<ssize_t>(k);
    };
    f.close = [](void* c) {
        delete static_cast<Zustand*>(c);
        return 0;
    };
    return fopencookie(new Zustand{bytes}, "r", f);
}

// A text with long and short lines, CR LF, a lone CR, NUL bytes and no final
// line end: every kind of line meets every kind of block boundary.
std::string gemischt() {
    std::string s;
    for (int i = 0; i < 60; ++i) {
        s += std::string(static_cast<size_t>(i * 7 % 23), static_cast<char>('a' + i % 26));
        s += i % 4 == 0 ? "\r\n" : i % 9 == 0 ? std::string("\0\n", 2) : "\n";
        if (i % 13 == 0) s += "\n";
    }
    return s + "ende\r";
}

Zeilen referenz(const std::string& s, bool cr_weg, std::vector<int64_t>* wo = nullptr) {
    Zeilen out;
    size_t a = 0;
    while (a < s.size()) {
        if (wo) wo->push_back(static_cast<int64_t>(a));
        size_t lf = s.find('\n', a);
        size_t e = lf == std::string::npos ? s.size() : lf;
        std::string z = s.substr(a, e - a);
        if (cr_weg && !z.empty() && z.back() == '\r') z.pop_back();
        out.push_back(z + "\n");
        a = lf == std::string::npos ? s.size() : lf + 1;
    }
    return out;
}

} // namespace

TEST(Quelle, CrRegeln) {
    struct Fall {
        std::string ein;
        Zeilen weg, bleibt;
    } faelle[] = {
        {"", {}, {}},
        {"abc", {"abc\n"}, {"abc\n"}},
        {"a\nb\n", {"a\n", "b\n"}, {"a\n", "b\n"}},
        {"\r\n", {"\n"}, {"\r\n"}},
        {"a\r\r\n", {"a\r\n"}, {"a\r\r\n"}}, // only one CR goes
        {"a\r", {"a\n"}, {"a\r\n"}},         // a last CR without LF goes too
        {"a\rb\n", {"a\rb\n"}, {"a\rb\n"}},  // a CR inside the line stays
        {"\n\n", {"\n", "\n"}, {"\n", "\n"}},
        {std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}, {std::string("a\0b\n", 4)}},
    };
    for (const Fall& f : faelle) {
        for (size_t b : {1, 2, 3, 1000}) {
            SCOPED_TRACE(testing::Message() << '"' << f.ein << "\" block " << b);
            setze_blockgroesse(b);
            FILE* d = datei_mit(f.ein);
            Quelle q(d);
            EXPECT_EQ(alle_zeilen(q), f.weg);
            EXPECT_TRUE(q.am_ende());
            std::rewind(d);
            q.setzen(d, nullptr);
            q.cr_regel(Quelle::Cr::BLEIBT);
            EXPECT_EQ(alle_zeilen(q), f.bleibt);
            std::fclose(d);
            std::istringstream text(f.ein);
            Quelle t;
            t.setzen(nullptr, &text);
            EXPECT_EQ(alle_zeilen(t), f.weg) << "typed text keeps the same rule";
        }
    }
    setze_blockgroesse(0);
}

// Every block size from 1 to 1000: lines, their offsets, the blocks and the
// byte count agree with a plain split of the text.
TEST(Quelle, JedeBlockgroesse) {
    const std::string s = gemischt();
    std::vector<int64_t> wo_soll;
    const Zeilen weg = referenz(s, true, &wo_soll), bleibt = referenz(s, false);
    FILE* d = datei_mit(s);
    for (size_t b = 1; b <= 1000; ++b) {
        SCOPED_TRACE(b);
        std::rewind(d);
        Quelle q(d, b);
        std::vector<int64_t> wo;
        ASSERT_EQ(alle_zeilen(q, &wo), weg);
        EXPECT_EQ(wo, wo_soll);
        EXPECT_EQ(q.position(), static_cast<int64_t>(s.size()));
        EXPECT_EQ(q.gelesen(), static_cast<int64_t>(s.size()));
        EXPECT_FALSE(q.fehler());

        std::rewind(d);
        Quelle k(d, b);
        ASSERT_EQ(zeilen_aus_bloecken(k), bleibt);

        std::rewind(d);
        Quelle st(d, b);
        std::string stueck, alles;
        Quelle::Status r;
        while ((r = st.stueck(stueck, 37)) == Quelle::GELESEN) alles += stueck;
        EXPECT_EQ(r, Quelle::ENDE);
        EXPECT_EQ(alles + stueck, s);
    }
    std::fclose(d);
}

// The line end at every offset: inside the first bytes of the rest, which
// are searched in line, at their edge and far behind them.
TEST(Quelle, ZeilenJederLaenge) {
    std::string s;
    for (size_t n = 0; n <= 200; ++n) s += std::string(n, static_cast<char>('a' + n % 26)) + "\n";
    const Zeilen soll = referenz(s, true);
    FILE* d = datei_mit(s);
    for (size_t b : {size_t(63), size_t(64), size_t(65), size_t(1000), Quelle::BLOCK}) {
        SCOPED_TRACE(b);
        std::rewind(d);
        Quelle q(d, b);
        EXPECT_EQ(alle_zeilen(q), soll);
    }
    std::fclose(d);
}

// Lines that grow and shrink by every step around the lengths where the
// copy into the line changes its way (8, 16, 32 bytes), some ended by CR LF:
// zeile and the interpreter's zeile_ersetzen give the plain split's lines,
// whatever the line held before.
TEST(Quelle, ZeilenImWechselDerLaenge) {
    std::string s;
    for (size_t i = 0; i < 120; ++i) {
        const size_t n = i % 2 ? 70 - i % 71 : (i * 13) % 41;
        s += std::string(n, static_cast<char>('a' + i % 26)) + (i % 3 == 0 ? "\r\n" : "\n");
    }
    const Zeilen soll = referenz(s, true);
    FILE* d = datei_mit(s);
    for (size_t b : {size_t(1), size_t(5), size_t(64), size_t(1000)}) {
        SCOPED_TRACE(b);
        std::rewind(d);
        Quelle q(d, b);
        EXPECT_EQ(alle_zeilen(q), soll);
        std::rewind(d);
        Quelle e(d, b);
        Zeilen ersetzt;
        std::string z(100, 'x'), hilf;
        while (e.zeile_ersetzen(z, hilf) == Quelle::GELESEN) ersetzt.push_back(z);
        EXPECT_EQ(ersetzt, soll);
        EXPECT_EQ(z, soll.back()) << "the end keeps the last line";
    }
    std::fclose(d);
}

// A failed read is remembered: the lines before it come, then every further
// read says FEHLER, never ENDE; the whole view says 2.
TEST(Quelle, LesefehlerBleibt) {
    for (size_t b : {1, 4, 1000}) {
        SCOPED_TRACE(b);
        FILE* f = bricht_ab_nach("a\nb\nc");
        Quelle q(f, b);
        std::string z;
        EXPECT_EQ(q.zeile(z), Quelle::GELESEN);
        EXPECT_EQ(z, "a\n");
        EXPECT_EQ(q.zeile(z), Quelle::GELESEN);
        EXPECT_EQ(q.zeile(z), Quelle::FEHLER) << "the cut last line is no line";
        EXPECT_EQ(z, "");
        EXPECT_EQ(q.zeile(z), Quelle::FEHLER);
        EXPECT_TRUE(q.fehler());
        EXPECT_FALSE(q.mehr());
        std::fclose(f);

        f = bricht_ab_nach("xyz");
        Quelle g(f, b);
        EXPECT_EQ(g.ganz(), 2);
        std::fclose(f);

        f = bricht_ab_nach(std::string(100, 'x'));
        Quelle s(f, b);
        std::string stueck;
        EXPECT_EQ(s.stueck(stueck, 60), Quelle::GELESEN);
        EXPECT_EQ(s.stueck(stueck, 60), Quelle::FEHLER);
        std::fclose(f);
    }
}

// A pipe brings its bytes in pieces and has no size: lines cross the pieces,
// a descriptor's short reads are no end, and the whole view grows past its
// first allocation.
TEST(Quelle, Rohr) {
    std::string s;
    for (int i = 0; i < 20000; ++i) s += "zeile " + std::to_string(i) + (i % 5 ? "\n" : "\r\n");
    for (int art = 0; art < 3; ++art) {
        SCOPED_TRACE(art);
        int fd[2];
        ASSERT_EQ(pipe(fd), 0);
        std::thread schreiber([&] {
            for (size_t a = 0; a < s.size(); a += 4093)
                ASSERT_GT(write(fd[1], s.data() + a, std::min<size_t>(4093, s.size() - a)), 0);
            close(fd[1]);
        });
        FILE* f = nullptr;
        Quelle q;
        if (art == 2) {
            q.setzen(fd[0], 1000);
        } else {
            f = fdopen(fd[0], "rb");
            q.setzen(f, nullptr, 1000);
        }
        if (art == 1) {
            ASSERT_EQ(q.ganz(), 0);
            EXPECT_EQ(std::string(q.ganz_daten(), static_cast<size_t>(q.ganz_groesse())), s);
        } else {
            EXPECT_EQ(alle_zeilen(q), referenz(s, true));
            EXPECT_EQ(q.gelesen(), static_cast<int64_t>(s.size()));
        }
        EXPECT_FALSE(q.fehler());
        schreiber.join();
        if (f)
            std::fclose(f);
        else
            close(fd[0]);
    }
}

// The block size taken from a file's size at the start does not cap the
// input: bytes added before the end is met are read. Once the end is met it
// stays until a seek, which then finds what came since.
TEST(Quelle, DateiWaechstBeimLesen) {
    TempDir dir;
    const std::string name = dir.file("wachsend", std::string(3000, 'a') + "\n");
    FILE* schreiber = std::fopen(name.c_str(), "ab");
    FILE* leser = std::fopen(name.c_str(), "rb");
    ASSERT_TRUE(schreiber && leser);
    Quelle q(leser, 1000);
    EXPECT_EQ(q.block(), 1000u);
    ASSERT_TRUE(q.mehr());
    std::fputs("b\nc\n", schreiber);
    std::fflush(schreiber);
    std::string z;
    EXPECT_EQ(q.zeile(z), Quelle::GELESEN);
    EXPECT_EQ(z, std::string(3000, 'a') + "\n");
    EXPECT_EQ(q.zeile(z), Quelle::GELESEN);
    EXPECT_EQ(z, "b\n");
    EXPECT_EQ(q.zeile(z), Quelle::GELESEN);
    EXPECT_EQ(q.zeile(z), Quelle::ENDE);
    std::fputs("d\n", schreiber);
    std::fflush(schreiber);
    EXPECT_EQ(q.zeile(z), Quelle::ENDE) << "the end met stays";
    ASSERT_TRUE(q.suchen(q.position()));
    EXPECT_EQ(q.zeile(z), Quelle::GELESEN);
    EXPECT_EQ(z, "d\n");
    std::fclose(schreiber);
    std::fclose(leser);
}

// stellen keeps the buffer when the file stands where the last read left it,
// and seeks when someone else moved it.
TEST(Quelle, StellenUndSuchen) {
    FILE* f = datei_mit("eins\nzwei\ndrei\n");
    Quelle q(f, 4);
    std::string z;
    ASSERT_EQ(q.zeile(z), Quelle::GELESEN);
    ASSERT_TRUE(q.stellen(5));
    EXPECT_EQ(q.zeile(z), Quelle::GELESEN);
    EXPECT_EQ(z, "zwei\n");
    std::fseek(f, 1, SEEK_SET);
    ASSERT_TRUE(q.stellen(10));
    EXPECT_EQ(q.zeile(z), Quelle::GELESEN);
    EXPECT_EQ(z, "drei\n");
    ASSERT_TRUE(q.stellen(0));
    EXPECT_EQ(q.zeile(z), Quelle::GELESEN);
    EXPECT_EQ(z, "eins\n");
    EXPECT_FALSE(q.suchen(-1));
    std::fclose(f);
}

// The whole view of a regular file is the file from offset 0 wherever it
// stands; of typed text, the text from its start.
TEST(Quelle, GanzeDatei) {
    const std::string s = gemischt();
    FILE* f = datei_mit(s);
    std::fseek(f, 10, SEEK_SET);
    Quelle q(f);
    ASSERT_EQ(q.ganz(true), 0);
    EXPECT_EQ(std::string(q.ganz_daten(), static_cast<size_t>(q.ganz_groesse())), s);
    std::fclose(f);

    f = datei_mit("");
    Quelle leer(f);
    ASSERT_EQ(leer.ganz(), 0);
    EXPECT_EQ(leer.ganz_groesse(), 0);
    std::fclose(f);

    std::istringstream text(s);
    std::string weg;
    text >> weg;
    Quelle t;
    t.setzen(nullptr, &text);
    ASSERT_EQ(t.ganz(), 0);
    EXPECT_EQ(std::string(t.ganz_daten(), static_cast<size_t>(t.ganz_groesse())), s);
}
