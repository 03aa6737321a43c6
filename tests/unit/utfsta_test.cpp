// UTFSTA: character classes, the table listing with examples, and the
// process-wide table that later runs add to. Each case runs in a child
// process, so it starts from an empty table whatever ran before.
#include "charsta.h"
#include "tool_fixture.h"
#include "utfsta.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the given inputs through utfsta one after another in a fresh process.
std::vector<ToolResult> laeufe(const std::vector<std::string>& eingaben,
                               int (*tool)(Parameter&) = utfsta, const char* steuer = "") {
    // The pipe carries the child's results back to the parent, which reads until end of file.
    int rohr[2];
    if (pipe(rohr) != 0) return {};
    pid_t kind = fork();
    // All inputs run in turn in this one child, so the process-wide table carries over from one
    // input to the next, and none of it reaches the parent.
    if (kind == 0) {
        close(rohr[0]);
        std::string daten;
        for (const std::string& e : eingaben) {
            ToolResult r = run_tool(tool, steuer, ToolInput::file(e));
            // Each text goes out as an 8-byte length in host byte order followed by its bytes, so
            // an output that holds a NUL or line feeds survives. An output "ab" becomes the length
            // 2 and then 'a', 'b'.
            for (const std::string* s : {&r.ausgabe, &r.protokoll}) {
                uint64_t n = s->size();
                daten.append(reinterpret_cast<const char*>(&n), sizeof n);
                daten += *s;
            }
            // The status goes out as a single byte, after both texts.
            daten.push_back(static_cast<char>(r.status));
        }
        for (size_t at = 0; at < daten.size();) {
            ssize_t w = write(rohr[1], daten.data() + at, daten.size() - at);
            // write may take only part of the data, so the loop goes on from where it stopped. A
            // failed write ends the child with status 1, which the parent's exit check reports.
            if (w <= 0) _exit(1);
            at += static_cast<size_t>(w);
        }
        // _exit skips the atexit handlers and stdio flushing of the child's copy of the process.
        _exit(0);
    }
    // The parent's own write end must be closed, or read would never see end of file after the
    // child exits.
    close(rohr[1]);
    std::string daten;
    char buf[65536];
    ssize_t n;
    while ((n = read(rohr[0], buf, sizeof buf)) > 0) daten.append(buf, static_cast<size_t>(n));
    close(rohr[0]);
    int st = 0;
    // The child is waited for only after the pipe is drained. Waiting first could hang a child
    // that blocks on a full pipe.
    waitpid(kind, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);

    std::vector<ToolResult> out;
    size_t at = 0;
    // Reads one length-prefixed text and moves at past it. The loop below takes output, protocol
    // and status in the order the child wrote them.
    auto text = [&] {
        uint64_t len = 0;
        std::memcpy(&len, daten.data() + at, sizeof len);
        at += sizeof len;
        std::string s = daten.substr(at, len);
        at += len;
        return s;
    };
    while (at < daten.size()) {
        ToolResult r;
        r.ausgabe = text();
        r.protokoll = text();
        r.status = daten[at++];
        out.push_back(r);
    }
    return out;
}

// The summary lines up to the elapsed time, which is checked by its form.
std::string summe(long zeilen, long laengste, long zeichen, long ascii, long latin, long u1,
                  long u2, long u3, long u4, long stz, long tab) {
    // Eleven lines of 21 bytes each need 231 of the 400 bytes.
    char t[400];
    std::snprintf(t, sizeof t,
                  "zeile_anz %10ld\nlaengste  %10ld\nchar _anz %10ld\nascii_ges %10ld\n"
                  "latin_ges %10ld\nutf81_ges %10ld\nutf82_ges %10ld\nutf83_ges %10ld\n"
                  "utf84_ges %10ld\nstz  _ges %10ld\ntab  _ges %10ld\n",
                  zeilen, laengste, zeichen, ascii, latin, u1, u2, u3, u4, stz, tab);
    return t;
}

// The protocol must start with the expected summary and end with exactly one elapsed-time line.
// The regex allows a blank-padded second field, as in "Verbrauch 0: 3 Minuten".
void protokoll_pruefen(const std::string& prot, const std::string& erwartet) {
    ASSERT_GE(prot.size(), erwartet.size());
    EXPECT_EQ(prot.substr(0, erwartet.size()), erwartet);
    EXPECT_TRUE(std::regex_match(prot.substr(erwartet.size()),
                                 std::regex("Verbrauch [0-9]+:[ 0-9][0-9] Minuten\n")))
        << prot;
}

// Each listing entry starts with this line, then "count hex character", then up to four examples.
// Each example is the line number followed by the line.
const std::string STRICH = "--------------------------\n";

struct Fall {
    const char* name;
    std::string ein;
    std::string ausgabe;
    std::string protokoll;
};

TEST(Utfsta, ClassesAndListing) {
    // The line counts as 11 bytes, CR LF included, in both the byte total and the longest line. CR
    // LF gets no entry, so there are three entries.
    const std::string mb = "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\r\n";
    // The overlong pair and the cut sequence are listed byte by byte, each byte as its own entry:
    // seven in all.
    const std::string gemischt = "a\x01\xC0\x80\xE2\x82x\n";
    const std::string nul("a\0b\n", 4);
    const Fall faelle[] = {
        {"two, three and four bytes; CR LF is no character", mb,
         STRICH + "1 c3a4 \xC3\xA4\n1 " + mb + STRICH + "1 e282ac \xE2\x82\xAC\n1 " + mb + STRICH +
             "1 f09f9880 \xF0\x9F\x98\x80\n1 " + mb,
         summe(1, 11, 11, 0, 0, 0, 1, 1, 1, 0, 3)},
        {"the last character of an LF line is counted", "ab\n",
         STRICH + "1 61 a\n1 ab\n" + STRICH + "1 62 b\n1 ab\n",
         summe(1, 3, 3, 2, 0, 0, 0, 0, 0, 0, 2)},
        {"control, C0, stray and cut-off bytes", gemischt,
         STRICH + "1 01 \x01\n1 " + gemischt + STRICH + "1 61 a\n1 " + gemischt + STRICH +
             "1 78 x\n1 " + gemischt + STRICH + "1 80 \x80\n1 " + gemischt + STRICH +
             "1 82 \x82\n1 " + gemischt + STRICH + "1 c0 \xC0\n1 " + gemischt + STRICH +
             "1 e2 \xE2\n1 " + gemischt,
         summe(1, 8, 8, 2, 3, 1, 0, 0, 0, 1, 7)},
        {"bytes after a NUL are counted", nul,
         STRICH + std::string("1 00 \0\n1 ", 9) + nul + STRICH + "1 61 a\n1 " + nul + STRICH +
             "1 62 b\n1 " + nul,
         summe(1, 4, 4, 2, 0, 0, 0, 0, 0, 1, 3)},
        {"at most four examples, each occurrence one", "xx\nx\nxx\n",
         STRICH + "5 78 x\n1 xx\n1 xx\n2 x\n3 xx\n", summe(3, 3, 8, 5, 0, 0, 0, 0, 0, 0, 1)},
        {"a last line without line end keeps all its characters, a lone CR too", "\xC3\xA4\r",
         STRICH + "1 0d \r\n1 \xC3\xA4\r" + STRICH + "1 c3a4 \xC3\xA4\n1 \xC3\xA4\r",
         summe(1, 3, 3, 0, 0, 0, 1, 0, 0, 1, 2)},
        {"empty file", "", "", summe(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Each case gets its own child, so each starts from an empty table.
        auto r = laeufe({f.ein});
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].status, 0);
        EXPECT_EQ(r[0].ausgabe, f.ausgabe);
        protokoll_pruefen(r[0].protokoll, f.protokoll);
    }
}

TEST(Utfsta, LaterRunsAddToTheTable) {
    auto r = laeufe({"ab\n", "ab\n", "\xC3\xA4\n"});
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].ausgabe, STRICH + "2 61 a\n1 ab\n2 ab\n" + STRICH + "2 62 b\n1 ab\n2 ab\n");
    // Totals over all runs, class totals of the run alone.
    protokoll_pruefen(r[1].protokoll, summe(2, 3, 6, 2, 0, 0, 0, 0, 0, 0, 2));
    protokoll_pruefen(r[2].protokoll, summe(3, 3, 9, 0, 0, 0, 1, 0, 0, 0, 3));
    EXPECT_EQ(r[2].ausgabe, STRICH + "2 61 a\n1 ab\n2 ab\n" + STRICH + "2 62 b\n1 ab\n2 ab\n" +
                                STRICH + "1 c3a4 \xC3\xA4\n3 \xC3\xA4\n");
}

TEST(Utfsta, FullExamplesStayFromEarlierRuns) {
    auto r = laeufe({"xxxxx\n", "xy\n"});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].ausgabe,
              STRICH + "6 78 x\n1 xxxxx\n1 xxxxx\n1 xxxxx\n1 xxxxx\n" + STRICH + "1 79 y\n2 xy\n");
}

TEST(Utfsta, MoreThan256DistinctCharacters) {
    std::string ein;
    char buf[4];
    // 300 two-byte characters from U+0400 on, more than 256 distinct entries. For v = 0x400, v >>
    // 6 is 16, giving 0xD0, and v & 0x3F is 0, giving 0x80: "d080". The longest line is 600 bytes
    // plus the LF, 601.
    for (unsigned v = 0x400; v < 0x400 + 300; ++v) {
        buf[0] = static_cast<char>(0xC0 | (v >> 6));
        buf[1] = static_cast<char>(0x80 | (v & 0x3F));
        ein.append(buf, 2);
    }
    ein += "\n";
    auto r = laeufe({ein});
    ASSERT_EQ(r.size(), 1u);
    protokoll_pruefen(r[0].protokoll, summe(1, 601, 601, 0, 0, 0, 300, 0, 0, 0, 300));
    // Listed in byte order: the first entry is U+0400.
    EXPECT_EQ(r[0].ausgabe.substr(0, STRICH.size() + 7), STRICH + "1 d080 ");
}

TEST(Utfsta, ReachedThroughCharsta) {
    // charsta with the control "typ=utfsta" yields the same listing for "ab\n" as utfsta run
    // directly.
    auto r = laeufe({"ab\n"}, charsta, "typ=utfsta");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].status, 0);
    EXPECT_EQ(r[0].ausgabe, STRICH + "1 61 a\n1 ab\n" + STRICH + "1 62 b\n1 ab\n");
}

} // namespace
