// The memory guard: sizes that a program or a file decides are refused
// before they are allocated, under a memory figure set small for the test,
// and an allocation that fails at any step of any module entry, or of any
// of the interpreter's own programs, ends the run with a message and status
// 1, never with an exception. The failing allocation comes from the tests'
// counting operator new (zuteilung.h): a real one under the address sanitizer
// ends the process instead of throwing.
#include "addsub.h"
#include "charcon.h"
#include "charsta.h"
#include "convert.h"
#include "hexdump.h"
#include "kembo.h"
#include "nl.h"
#include "osra/ausfuehren.h"
#include "platform/speicher.h"
#include "recsta.h"
#include "select.h"
#include "sort.h"
#include "deskriptoren.h"
#include "tool_fixture.h"
#include "utfsta.h"
#include "wortsta.h"
#include "zeilen.h"
#include "zuteilung.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using zuteilung::erlaubt;
using zuteilung::gezaehlt;
using zuteilung::versagt;

namespace fs = std::filesystem;

// The machine's memory as the rule sees it, small for one test.
struct Speichergrenze {
    explicit Speichergrenze(uint64_t bytes) { setze_speichergrenze(bytes); }
    ~Speichergrenze() { setze_speichergrenze(0); }
};

// Runs in a fresh directory, so relative names in the programs stay there.
struct InTempDir {
    TempDir dir;
    fs::path alt = fs::current_path();
    InTempDir() { fs::current_path(dir.path()); }
    ~InTempDir() { fs::current_path(alt); }
};

// Files a step left open show here: /proc/self/fd lists the descriptors.
long offene_deskriptoren() {
    return static_cast<long>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

ToolResult lauf(const std::string& programm) {
    return run_tool([](Parameter& p) { return osra_ausfuehren(p); }, programm, ToolInput::none(),
                    false);
}

struct Grenzfall {
    const char* name;
    const char* programm;
    const char* ausgabe;
    const char* protokoll; // its first lines
};

// The probes that ended the process with bad_alloc or length_error, and
// the other sizes a program or a file decides. 64 MiB of memory: the index
// files below stay under it, their entry tables or the asked sizes do not.
TEST(Speicherwache, ZuGrosseGroessenMitMeldung) {
    InTempDir t;
    Speichergrenze grenze(uint64_t(64) << 20);
    t.dir.file("dat", "1 A\n\n");
    t.dir.file("idx", "0\tA\n");
    fs::create_directory(t.dir.path() + "/verz");
    {
        FILE* f = std::fopen("gross", "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fclose(f), 0);
        fs::resize_file("gross", uint64_t(65) << 20); // sparse: no disk, and no LF
    }
    std::string viele;
    for (int i = 0; i < 3000000; ++i) viele += "0\tA\n"; // 12 MB; a table of 96 MB
    t.dir.file("viele", viele);
    const Grenzfall faelle[] = {
        {"roem width beyond memory", "$ = 'vorher'; $ = 1000000000000 roem 5;", "vorher",
         "src/osra4669 Operation roem: Breite zu gross 1000000000000\n"},
        {"roem width beyond the library's strings", "$ = 9223372036854775807 roem 5;", "",
         "src/osra4669 Operation roem: Breite zu gross 9223372036854775807\n"},
        {"len of a text", "$ = 'vorher'; s = 'a'; n = len(s, 1000000000000);", "vorher",
         "src/osra2816 len: neue Laenge zu gross\n"},
        {"len of a vector counts its elements' bytes", "v Ivector 2; n = len(v, 10000000);", "",
         "src/osra2816 len: neue Laenge zu gross\n"},
        {"len of a string-vector element", "v Svector ('a', 'b'); n = len(v[0], 100000000);", "",
         "src/osra2816 len: neue Laenge zu gross\n"},
        {"getfile of a file beyond memory", "$ = 'vorher'; s = getfile 'gross';", "vorher",
         "src/osra5358 getfile: Datei zu gross fuer den Speicher\n"},
        {"getta into a variable", "s getta 'gross';", "",
         "src/osra5609 getfile: Datei zu gross fuer den Speicher\n"},
        {"String", "a String 100000000;", "", "src/osra6101 String zu lang 100000000\n"},
        {"resize", "a = 'x'; n = a resize 100000000;", "",
         "src/osra6258 resize laenge zu gross 100000000\n"},
        {"an index that is a directory", "h = 'dat' nldat 'verz';", "",
         "src/nl83verzlesefehler\nsrc/osra5804open fehler\n"},
        {"a data file that is a directory", "h = Nl ('verz', 'idx');", "",
         "src/nl68open fehler .verz.\nsrc/osra5790open fehler\n"},
        {"an index beyond memory", "h = 'dat' nldat 'gross';", "",
         "src/nl78gross Restlicher Hauptspeicher langt nicht fuer ganze Datei 68157440 (Andere "
         "Anwendungen bitte schliessen)\nsrc/osra5804open fehler\n"},
        {"an entry table beyond memory", "h = Nl ('dat', 'viele');", "",
         "src/nl78viele Restlicher Hauptspeicher langt nicht fuer ganze Datei 12000000 (Andere "
         "Anwendungen bitte schliessen)\nsrc/osra5790open fehler\n"},
    };
    for (const Grenzfall& f : faelle) {
        ToolResult r = lauf(f.programm);
        EXPECT_EQ(r.status, 1) << f.name;
        EXPECT_EQ(r.ausgabe, f.ausgabe) << f.name;
        EXPECT_EQ(r.protokoll.rfind(f.protokoll, 0), 0u) << f.name << "\n" << r.protokoll;
    }
}

// A regular file states its size: one beyond the memory is refused before
// a byte of it is read. Every allocation of a megabyte or more fails here,
// so a word that read first and weighed afterwards would end without its
// message (the run's own 376) instead of with it. 100 GB take no disk in a
// sparse file.
TEST(Speicherwache, BekannteGroesseVorDemLesen) {
    InTempDir t;
    Speichergrenze grenze(uint64_t(64) << 20);
    {
        FILE* f = std::fopen("riesig", "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fclose(f), 0);
        std::error_code ec;
        fs::resize_file("riesig", uint64_t(100) << 30, ec);
        if (ec)
            GTEST_SKIP() << "the file system here takes no sparse file of 100 GB: " << ec.message();
    }
    const Grenzfall faelle[] = {
        {"getfile", "$ = 'vorher'; s = getfile 'riesig';", "vorher",
         "src/osra5358 getfile: Datei zu gross fuer den Speicher\n"},
        {"getta", "s getta 'riesig';", "",
         "src/osra5609 getfile: Datei zu gross fuer den Speicher\n"},
        {"agetfile", "v Svector 1; n = v agetfile 'riesig';", "",
         "src/osra5417 agetfile: Datei zu gross fuer den Speicher\n"},
        {"include", "include 'riesig';\n$ = 'nie';", "", "src/osra896 fehler \n$ = 'nie';\n"},
    };
    zuteilung::versagen_ab = size_t(1) << 20;
    struct Aus {
        ~Aus() { zuteilung::versagen_ab = 0; }
    } aus;
    for (const Grenzfall& f : faelle) {
        ToolResult r = lauf(f.programm);
        EXPECT_EQ(r.status, 1) << f.name;
        EXPECT_EQ(r.ausgabe, f.ausgabe) << f.name;
        EXPECT_EQ(r.protokoll.rfind(f.protokoll, 0), 0u) << f.name << "\n" << r.protokoll;
    }
}

// The table grows with the entries found: an index of sixteen million line
// feeds and one entry needs no table of sixteen million entries, which the
// memory figure here would refuse.
TEST(Speicherwache, EintraegeWachsenMitDenGefundenen) {
    TempDir t;
    Speichergrenze grenze(uint64_t(64) << 20);
    std::string dat = t.file("dat", "1 A\n\n");
    std::string idx = t.file("idx", std::string(16000000, '\n') + "0\tA\n" + "ohne tab\n");
    Nachladedatei n;
    std::ostringstream log;
    ASSERT_EQ(n.open(dat, idx, log), 0) << log.str();
    EXPECT_EQ(n.eintragszahl(), 1u);
    std::string rec;
    n.lookup("A", rec, log);
    EXPECT_EQ(rec, "1 A\n\n");
}

// A device or a FIFO is no reload file: reading a device would never end,
// and a FIFO is refused at once, not waited for.
TEST(Speicherwache, GeraetIstKeineNachladedatei) {
    TempDir t;
    std::string idx = t.file("idx", "0\tA\n");
    std::string dat = t.file("dat", "1 A\n\n");
    std::string fifo = t.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string data, index, log;
    } faelle[] = {
        {"/dev/zero", idx, "src/nl68open fehler ./dev/zero.\n"},
        {fifo, idx, "src/nl68open fehler ." + fifo + ".\n"},
        {dat, "/dev/null", "src/nl83/dev/nulllesefehler\n"},
        {dat, fifo, "src/nl83" + fifo + "lesefehler\n"},
    };
    for (const auto& f : faelle) {
        Nachladedatei n;
        std::ostringstream log;
        int st = 0;
        EXPECT_TRUE(ohne_warten(fifo, [&] { st = n.open(f.data, f.index, log); }));
        EXPECT_EQ(st, 1) << f.data << " " << f.index;
        EXPECT_EQ(log.str(), f.log);
    }
}

struct Modulfall {
    const char* name;
    const char* label;
    ToolEntry entry;
    std::string steuer;
    ToolInput ein;
};

int mit_sort(Parameter& p, int (Sort::*f)(Parameter&)) {
    Sort s;
    return (s.*f)(p);
}

// One run of entry whose allocation k fails (-1: none does). The protocol
// has its room beforehand: a message must not need the memory whose lack
// it reports.
ToolResult mit_fehlender_zuteilung(long k, const ToolEntry& entry, const std::string& steuer,
                                   const ToolInput& ein, bool ausgabe_datei) {
    std::ostringstream prot;
    prot.str(std::string(size_t(1) << 16, '\0'));
    prot.seekp(0);
    ToolResult r = run_tool(
        [&](Parameter& p) {
            versagt = false;
            erlaubt = k;
            struct Aus {
                ~Aus() { erlaubt = -1; }
            } aus;
            return entry(p);
        },
        steuer, ein, ausgabe_datei,
        [&](Parameter& p) {
            p.zweite_datei = "zwei";
            p.protokoll = &prot;
        });
    r.protokoll = prot.str().substr(0, static_cast<size_t>(prot.tellp()));
    return r;
}

// Every allocation of a run fails in turn, the first, the second, ... until
// the run gets through without one failing. Each such run ends with status
// 1 and a message of its module, and what it had written is the start of
// what the whole run writes: nothing leaves the entry as an exception, and
// no file it opened (an included one, the second file of a comparison)
// stays open.
TEST(Speicherwache, JedeFehlendeZuteilungEineMeldung) {
    InTempDir t;
    t.dir.file("inc", "$ = 'aus inc\\n'; s = 'x';\n");
    t.dir.file("dat", "1 A\n2 a\n\n1 B\n\n");
    t.dir.file("idx", "0\tA\n11\tB\n");
    t.dir.file("zwei", "a\nx\nc\n");
    const std::string titel = "1 b\n2 x\n\n1 a\n\n";
    const Modulfall faelle[] = {
        {"interpreter", "src/osra", [](Parameter& p) { return osra_ausfuehren(p); },
         "function f(x) return x + 1;\n"
         "$ = 'a\\n'; v Svector ('x', 'y'); n = v split (',', '1,22,333'); $ = v[1];\n"
         "$ = 4 roem 15; s = 'x'; n = len(s, 40); $ = s + \"|\\n\"; h = 'dat' nldat 'idx';\n"
         "b = h nl 'B'; $ = TA; $ = '%5d' printf f(41);\n",
         ToolInput::none()},
        {"interpreter with include", "src/osra", [](Parameter& p) { return osra_ausfuehren(p); },
         "$ = 'vor';\ninclude 'inc';\n$ = s;\n", ToolInput::none()},
        {"interpreter over lines", "src/osra", [](Parameter& p) { return osra_ausfuehren(p); },
         "prolog z = 0;\nz = z + len(&); $ = & + '\\n';\nepilog $ = z;\n",
         ToolInput::file("eins\nzwei\n")},
        {"RECSORT", "src\\sort", [](Parameter& p) { return mit_sort(p, &Sort::recsort); },
         "s=1,l=2", ToolInput::file("b\na\nc\n")},
        {"TITSORT", "src\\sort", [](Parameter& p) { return mit_sort(p, &Sort::titsort); }, "kat=1",
         ToolInput::file("1b\n\n1a\n\n")},
        {"RECSEL", "src\\select", [](Parameter& p) { return Select().recsel(p); },
         "a=", ToolInput::file("ab\nc\nab\n")},
        {"TITSEL", "src\\select", [](Parameter& p) { return Select().titsel(p); },
         "x=", ToolInput::file("y\nxz\n\nq\n\n")},
        {"RECCON", "src\\convert", [](Parameter& p) { return Convert().reccon(p); },
         "[x]-[y]\\n=[y]:[x]\\n;", ToolInput::file("ab-cd\nz\n")},
        {"MUSCON", "src\\convert", [](Parameter& p) { return Convert().muscon(p); },
         "[x]-[y]\\n=[y]:[x]\\n;", ToolInput::file("ab-cd\nz\n")},
        {"CHARCON", "src\\charcon", charcon, "a=b;\n'ä'=ae;\n", ToolInput::file("abc\nä\n")},
        {"ADDSUB", "src\\addsub", [](Parameter& p) { return Addsub().addsub(p); },
         "addanf=ab ;subend=1", ToolInput::file("xyz")},
        {"ADDSUB from a pipe", "src\\addsub", [](Parameter& p) { return Addsub().addsub(p); },
         "subanf=1;subend=1", ToolInput::piped("xyz")},
        {"CHARSTA", "src\\charsta", charsta, "", ToolInput::file("ab\xc3\xa4\n")},
        {"UTFSTA", "src\\utfsta", utfsta, "", ToolInput::file("ab\xc3\xa4\n")},
        {"RECSTA", "src\\recsta", recsta, "", ToolInput::file("4000 b\n3000 a\n30\n")},
        {"KATSTA", "src\\recsta", katsta, "", ToolInput::file(titel)},
        {"HEXDUMP", "src\\hexdump", hexdump, "", ToolInput::file("0123456789abcdefXY")},
        {"line copy", "src\\zeilen", zeilen_kopieren, "", ToolInput::file("a\r\nb\n")},
        {"RECVGL", "src\\zeilen", recvgl, "", ToolInput::file("a\nb\nc\n")},
        {"WORTVGL", "src\\wortsta", wortvgl, "", ToolInput::file("a b c\n")},
        {"trim", "src\\charcon", trim, "", ToolInput::file("a  \nb\n")},
        {"dos2win", "src\\charcon", dos2win, "", ToolInput::file("\x84x\n")},
        {"CHARCON of a code page", "src\\charcon",
         [](Parameter& p) {
             p.typ = 21;
             return charcon(p);
         },
         "", ToolInput::file("a\x84\n")},
    };
    for (const Modulfall& f : faelle) {
        auto einmal = [&](long k) {
            // Each run from the start: the statistics keep counting from
            // run to run, the sort keeps its direction.
            Sort::reset_prozess_werte();
            charcon_reset_prozess_werte();
            recsta_reset_prozess_werte();
            utfsta_reset_prozess_werte();
            return mit_fehlender_zuteilung(k, f.entry, f.steuer, f.ein, true);
        };
        const long deskriptoren = offene_deskriptoren();
        const ToolResult ganz = einmal(-1);
        ASSERT_EQ(ganz.status, 0) << f.name << "\n" << ganz.protokoll;
        long k = 0;
        for (;; ++k) {
            ToolResult r;
            ASSERT_NO_THROW(r = einmal(k)) << f.name << " at allocation " << k;
            EXPECT_EQ(offene_deskriptoren(), deskriptoren) << f.name << " at allocation " << k;
            if (!versagt) {
                EXPECT_EQ(r.status, 0) << f.name;
                EXPECT_EQ(r.ausgabe, ganz.ausgabe) << f.name;
                break;
            }
            // A step that can do without the memory (a size reserved in
            // advance) lets the run go on to the same end.
            if (r.status == 0) {
                EXPECT_EQ(r.ausgabe, ganz.ausgabe) << f.name << " at allocation " << k;
                continue;
            }
            EXPECT_EQ(r.status, 1) << f.name << " at allocation " << k << "\n" << r.protokoll;
            EXPECT_NE(r.protokoll.find(f.label), std::string::npos)
                << f.name << " at allocation " << k << "\n"
                << r.protokoll;
            EXPECT_EQ(ganz.ausgabe.rfind(r.ausgabe, 0), 0u)
                << f.name << " at allocation " << k << "\n"
                << r.ausgabe;
            if (testing::Test::HasFailure()) break;
        }
    }
}

struct KemboSenke : KemboSicht {
    void anhaengen(std::string_view) override {}
    void leeren() override {}
};

// The record editor's open, its allocations failing in turn, and a file of
// one record longer than the memory (the NUL bytes of a disk image): whatever
// the window then reports, the file being indexed is closed again, and the
// one open before stays the open one.
TEST(Speicherwache, KemboOpenLaesstKeinenDeskriptor) {
    TempDir t;
    const std::string alt = t.file("alt.dat", "000 1\ntit Alt\n\n");
    const std::string neu = t.file("neu.dat", "000 1\ntit A\n\n000 2\ntit B\n013 1\n\n");
    const std::string nul = t.file("nul.dat", std::string(size_t(3) << 20, '\0'));
    KemboSenke senke;
    Kembo k;
    k.log = &senke;
    k.ausgabe = &senke;
    k.ein_name = alt;
    ASSERT_EQ(k.open(), 0);
    const long deskriptoren = offene_deskriptoren();
    {
        Speichergrenze grenze(uint64_t(1) << 20);
        for (int mal = 0; mal < 3; ++mal) {
            k.ein_name = nul;
            EXPECT_THROW(k.open(), std::bad_alloc);
        }
    }
    EXPECT_EQ(offene_deskriptoren(), deskriptoren);
    EXPECT_EQ(k.getid(1), 0);
    EXPECT_EQ(k.text, "000 1\ntit Alt\n\n");
    for (long n = 0;; ++n) {
        k.ein_name = neu;
        versagt = false;
        erlaubt = n;
        int32_t st = -1;
        try {
            st = k.open();
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        }
        erlaubt = -1;
        const bool ende = !versagt;
        // The open one and, after a failure, nothing else.
        EXPECT_EQ(offene_deskriptoren(), deskriptoren) << "at allocation " << n;
        if (ende) {
            EXPECT_EQ(st, 0);
            break;
        }
        if (st == 0) {
            // A step that did without the memory: the new file is open now;
            // the old one takes its place again for the next round.
            k.ein_name = alt;
            ASSERT_EQ(k.open(), 0);
        }
        if (testing::Test::HasFailure()) break;
    }
}

} // namespace

namespace {

// The interpreter's own programs, each with the input its comments give.
struct Goldprogramm {
    std::string text;
    ToolInput ein;
};

Goldprogramm gold_laden(const fs::path& pfad) {
    Goldprogramm g;
    g.text = TempDir::read(pfad.string());
    std::istringstream zeilen(g.text);
    std::string z, eingabe;
    bool typed = false;
    while (std::getline(zeilen, z)) {
        if (z.rfind("// eingabe-typed", 0) == 0) typed = true;
        if (z.rfind("// eingabe: ", 0) == 0) eingabe += z.substr(12) + "\n";
    }
    g.ein = eingabe.empty() ? ToolInput::none()
            : typed         ? ToolInput::typed(eingabe)
                            : ToolInput::file(eingabe);
    return g;
}

std::vector<fs::path> goldprogramme() {
    std::vector<fs::path> v;
    for (auto& e : fs::directory_iterator(fs::path(VUMO_OSRA_PROGRAMME)))
        if (e.path().extension() == ".osra") v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
}

class OhneSpeicher : public ::testing::TestWithParam<fs::path> {};

// Every word the programs use, its allocations failing in turn (a sample
// of them in the longer programs): the run ends with a message, status 1,
// and leaves no file open.
TEST_P(OhneSpeicher, KeineAusnahmeVerlaesstDenLauf) {
    const Goldprogramm g = gold_laden(GetParam());
    auto einmal = [&](long k) {
        InTempDir t;
        return mit_fehlender_zuteilung(
            k, [](Parameter& p) { return osra_ausfuehren(p); }, g.text, g.ein, false);
    };
    // A file a word had open when the memory ran out is closed all the same.
    const long deskriptoren = offene_deskriptoren();
    gezaehlt = 0;
    einmal(-1);
    const long alle = gezaehlt;
    // The first hundred each, then fifty spread over the rest.
    const long schritt = std::max(1L, (alle - 100) / 50);
    for (long k = 0;; k += k < 100 ? 1 : schritt) {
        ToolResult r;
        ASSERT_NO_THROW(r = einmal(k)) << "at allocation " << k;
        if (!versagt) break;
        EXPECT_EQ(offene_deskriptoren(), deskriptoren) << "at allocation " << k;
        if (r.status == 0) continue; // a step that could do without the memory
        EXPECT_EQ(r.status, 1) << "at allocation " << k << "\n" << r.protokoll;
        EXPECT_NE(r.protokoll.find("src/"), std::string::npos) << "at allocation " << k << "\n"
                                                               << r.protokoll;
        if (testing::Test::HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Alle, OhneSpeicher, ::testing::ValuesIn(goldprogramme()),
                         [](const ::testing::TestParamInfo<fs::path>& i) {
                             std::string n = i.param.stem().string();
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

} // namespace
