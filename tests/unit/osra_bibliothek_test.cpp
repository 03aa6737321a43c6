// What the program tests cannot reach: vectors (no word builds them yet),
// a fixed clock, and files looked at after the run.
#include "deskriptoren.h"
#include "eigene_datei.h"
#include "osra/ausfuehren.h"
#include "osra/interpreter.h"
#include "osra/uhrquelle.h"
#include "platform/dateisystem.h"
#include "speicherwache.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <sstream>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An interpreter between parse and run: terms are parsed and evaluated
// against variables the test puts into the table.
struct Umgebung {
    Interpreter ip;
    std::ostringstream prot;

    Umgebung() {
        ip.protokoll = &prot;
        variablen.assign(30, Var());
    }
    ~Umgebung() {
        variablen.clear();
        programmspeicher.freigeben();
    }
    template <class V> V& vektor(const char* name, V werte) {
        Var v;
        v.name = name;
        v.vektor_setzen(std::make_shared<V>(std::move(werte)));
        variablen.push_back(std::move(v));
        return *static_cast<V*>(variablen.back().obj.get());
    }
    int32_t rechne(const char* text, Term& r) {
        const char* c = text;
        Anw a;
        if (ip.get_anw(c, a) != 0) return 1;
        return ip.wert(a.term, &r);
    }
};

ToolResult lauf(const std::string& programm) {
    return run_tool([](Parameter& p) { return osra_ausfuehren(p); }, programm, ToolInput::none(),
                    false);
}

TEST(OsraSumme, VectorAndRangeForms) {
    Umgebung u;
    u.vektor("v", IVektor{1, 2, 3, 4});
    u.vektor("f", FVektor{0.5, 1.5, 2.0});
    struct {
        const char* term;
        uint32_t typ;
        int64_t i;
        double f;
    } faelle[] = {
        {"summe v;", IZAHL, 10, 0},
        {"summe(1, 2, v);", IZAHL, 5, 0},
        {"summe(1, 0, v);", IZAHL, 0, 0},
        {"summe(0, 4, v);", IZAHL, 10, 0},
        {"summe f;", FZAHL, 0, 4.0},
        {"summe(1, 2, f);", FZAHL, 0, 3.5},
        {"summe(2, 0 - 3, f);", FZAHL, 0, 0.0},
    };
    for (auto& fall : faelle) {
        Term r;
        ASSERT_EQ(u.rechne(fall.term, r), 0) << fall.term << u.prot.str();
        EXPECT_EQ(r.term_typ, fall.typ) << fall.term;
        EXPECT_EQ(r.izahl, fall.i) << fall.term;
        EXPECT_EQ(r.fzahl, fall.f) << fall.term;
    }
}

// A range that leaves the vector is refused instead of read.
TEST(OsraSumme, RangeOutsideVectorRefused) {
    Umgebung u;
    u.vektor("v", IVektor{1, 2, 3, 4});
    for (const char* t : {"summe(3, 2, v);", "summe(0 - 1, 2, v);", "summe(5, 1, v);"}) {
        Term r;
        u.prot.str("");
        EXPECT_EQ(u.rechne(t, r), 1) << t;
        EXPECT_EQ(u.prot.str().rfind("src/osra3061 summe: bereich ausserhalb des vektors\n", 0), 0u)
            << u.prot.str();
    }
    u.vektor("s", SVektor{"a"});
    Term r;
    u.prot.str("");
    EXPECT_EQ(u.rechne("summe s;", r), 1);
    EXPECT_EQ(u.prot.str().rfind("src/osra3089 summe: vector int oder float! \n", 0), 0u);
}

TEST(OsraLen, VectorsAndStringElements) {
    Umgebung u;
    IVektor& iv = u.vektor("v", IVektor{1, 2, 3});
    SVektor& sv = u.vektor("sv", SVektor{"x", "abcdef"});
    Term r;
    ASSERT_EQ(u.rechne("len v;", r), 0);
    EXPECT_EQ(r.izahl, 3);
    ASSERT_EQ(u.rechne("len(v, 5);", r), 0);
    EXPECT_EQ(r.izahl, 5);
    EXPECT_EQ(iv, (IVektor{1, 2, 3, 0, 0}));
    ASSERT_EQ(u.rechne("len(sv[0], 3);", r), 0);
    ASSERT_EQ(u.rechne("len(sv[1], 2);", r), 0);
    EXPECT_EQ(sv, (SVektor{"x  ", "ab"}));
    u.prot.str("");
    EXPECT_EQ(u.rechne("len(sv[2], 2);", r), 1);
    EXPECT_EQ(u.prot.str().rfind("src/osra2815 index ausserhalb des vektors\n", 0), 0u);
}

TEST(OsraUhr, FixedLocalTime) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    ortszeit_festlegen(&t);
    auto r = lauf("$ = TAG + \" \" + UHR + \" \" + (tag) + \" \" + (uhr) + \"\\n\";");
    ortszeit_festlegen(nullptr);
    EXPECT_EQ(r.status, 0) << r.protokoll;
    EXPECT_EQ(r.ausgabe, "2024-03-07 09:05:00 2024-03-07 09:05:00\n");
}

// Assigning to TAG changes the entry, not what a read of TAG yields.
TEST(OsraUhr, ReadsAreNeverTheTableEntry) {
    auto r = lauf("TAG = 'x'; a = CPUZEIT; b = CPUZEIT; t = TAG != 'x'; c = b >= a; $ = t + \" \" "
                  "+ c + \"\\n\";");
    EXPECT_EQ(r.status, 0) << r.protokoll;
    EXPECT_EQ(r.ausgabe, "1 1\n");
}

TEST(OsraUhr, CpuzeitOnTheFloatGrid) {
    EXPECT_EQ(cpuzeit_sekunden(1500), static_cast<double>(1.5f));
    EXPECT_EQ(cpuzeit_sekunden(16777216), static_cast<double>(16777.216f));
    // Beyond 2^24 ms the reading is rounded to the 32-bit float grid.
    EXPECT_EQ(cpuzeit_sekunden(16777217), cpuzeit_sekunden(16777216));
    int64_t a = ms_seit_prozessstart();
    EXPECT_LE(a, ms_seit_prozessstart());
}

// A refused content must not empty the file it was meant for.
TEST(OsraPutfile, RefusedContentLeavesFile) {
    TempDir d;
    std::string f = d.file("ziel.txt", "alt");
    auto r = lauf("x = 5; x putfile '" + f + "';");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.protokoll.rfind("src/osra5347 operanden fehlen bei putfile \n", 0), 0u);
    EXPECT_EQ(TempDir::read(f), "alt");
}

#ifdef __linux__
// A write that fails is an error, not success.
TEST(OsraPutfile, FailedWriteReported) {
    auto r = lauf("'abc' putfile '/dev/full';");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.protokoll.rfind("src/osra5331 schreibfehler bei putfile \n", 0), 0u) << r.protokoll;
}
#endif

// A write that fails half-way leaves the old file as it was, with its mode.
TEST(OsraPutfile, FailedWriteKeepsTheOldFile) {
    TempDir d;
    const std::string f = d.file("ziel.txt", "alt");
    ASSERT_EQ(chmod(f.c_str(), 0640), 0);
    ToolResult r;
    {
        Dateigrenze g(20);
        r = lauf("'" + std::string(100, 'x') + "' putfile '" + f + "';");
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.protokoll.rfind("src/osra5331 schreibfehler bei putfile \n", 0), 0u) << r.protokoll;
    EXPECT_EQ(TempDir::read(f), "alt");
    r = lauf("'neu' putfile '" + f + "';");
    EXPECT_EQ(r.status, 0) << r.protokoll;
    EXPECT_EQ(TempDir::read(f), "neu");
    struct stat st {};
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A program on files, and how its run ends.
struct Dateifall {
    std::string programm;
    int status;
    const char* ausgabe;
    const char* protokoll_anfang;
    void pruefen(const ToolResult& r) const {
        EXPECT_EQ(r.status, status) << programm << r.protokoll;
        EXPECT_EQ(r.ausgabe, ausgabe) << programm;
        EXPECT_EQ(r.protokoll.rfind(protokoll_anfang, 0), 0u) << r.protokoll;
    }
};

// A run never writes a file it reads: its input (also by a second hard
// link, which would be written in place under the reader), an included
// file. Each is refused with the writer's message and stays as it was;
// another file is written, and a write that fails there keeps it whole.
TEST(OsraDateiwoerter, EinLaufSchreibtNieEineDateiDieErLiest) {
    TempDir d;
    const std::string ein = d.file("ein.txt", "a\nb\n");
    const std::string zweit = d.path() + "/zweit.txt";
    ASSERT_EQ(link(ein.c_str(), zweit.c_str()), 0);
    const std::string inc = d.file("inc.osra", "z = 1;\n");
    const std::string anders = d.file("anders.txt", "alt");
    const std::string anders_zweit = d.path() + "/anders_zweit.txt";
    ASSERT_EQ(link(anders.c_str(), anders_zweit.c_str()), 0);
    // A reload file pair is read for the rest of the run once it is open.
    const std::string dat = d.file("dat", "daten\n");
    const std::string idx = d.file("idx", "");
    struct Fall {
        std::string programm;
        uint64_t scheiternder_block;
        int status;
        std::string protokoll_anfang;
        std::string anders_danach;
    };
    const std::string putfile_fehler = "src/osra5331 schreibfehler bei putfile \n";
    const auto gelesen = [](const char* wort, const std::string& name) {
        return std::string("src/osra") + wort + " '" + name + "' wird von diesem Lauf gelesen\n";
    };
    const Fall faelle[] = {
        {"epilog 'x' putfile '" + ein + "';", 0, 1,
         "2 Zeilen bearbeitet\n" + gelesen("5332 putfile", ein), "alt"},
        {"epilog 'x' putfile '" + zweit + "';", 0, 1,
         "2 Zeilen bearbeitet\n" + gelesen("5332 putfile", zweit), "alt"},
        {"prolog 'x' putfile '" + inc + "';", 0, 1, gelesen("5332 putfile", inc), "alt"},
        {"prolog { svg_open; svg_close '" + inc + "'; }", 0, 1, gelesen("6665 svg_close", inc),
         "alt"},
        {"prolog { svg_open; svg_close '" + zweit + "'; }", 0, 1, gelesen("6665 svg_close", zweit),
         "alt"},
        {"prolog AUS = '" + inc + "';", 0, 1,
         "src/osra303 ausgabedatei '" + inc + "' ist die eingabedatei\n", "alt"},
        {"prolog { h = Nl ('" + dat + "', '" + idx + "'); 'x' putfile '" + dat + "'; }", 0, 1,
         gelesen("5332 putfile", dat), "alt"},
        {"prolog 'neu' putfile '" + anders_zweit + "';", 1, 1, putfile_fehler, "alt"},
        {"prolog 'neu' putfile '" + anders_zweit + "';", 0, 0, "2 Zeilen bearbeitet\n", "neu"},
    };
    for (const Fall& f : faelle) {
        const std::string programm = "include '" + inc + "'; " + f.programm + " $ = &;";
        schreibnaht_setzen({{"pwrite ziel", f.scheiternder_block}});
        const ToolResult r =
            run_tool([](Parameter& p) { return osra_ausfuehren(p); }, programm, ToolInput::none(),
                     true, [&](Parameter& p) { p.ein = std::fopen(ein.c_str(), "rbe"); });
        schreibnaht_setzen();
        EXPECT_EQ(r.status, f.status) << programm << "\n" << r.protokoll;
        EXPECT_EQ(r.protokoll.rfind(f.protokoll_anfang, 0), 0u) << programm << "\n" << r.protokoll;
        EXPECT_EQ(TempDir::read(ein), "a\nb\n") << programm;
        EXPECT_EQ(TempDir::read(inc), "z = 1;\n") << programm;
        EXPECT_EQ(TempDir::read(dat), "daten\n") << programm;
        EXPECT_EQ(TempDir::read(anders_zweit), f.anders_danach) << programm;
        EXPECT_EQ(TempDir::read(anders), f.anders_danach) << programm;
    }
}

// The run's own output, opened as the window opens it (its old bytes still
// there): never read by include, EIN, the file words, the reload words or
// the pedigree loader, never replaced by putfile or svg_close, by any of
// its names; each refusal names the file and why. AUS onto the output by
// any name goes on writing it. A run that succeeds leaves an output just
// what it wrote (maybe nothing); one that fails leaves an output it never
// wrote with its old bytes. AUS is opened the same way.
TEST(OsraDateiwoerter, EinLaufLiestNieSeineAusgabe) {
    TempDir d;
    const std::string ein = d.file("ein.txt", "a\nb\n");
    const std::string idx = d.file("idx", "");
    const std::string inc = d.file("inc.osra", "z = 1;\n");
    const std::string hart = d.path() + "/hart.txt", sym = d.path() + "/sym.txt";
    const std::string alt = "ALT\nALT\n", alt2 = "ALT2\n";
    struct Fall {
        std::string programm; // <aus> the output, <aus2> AUS's file, ... as below
        int status;
        std::string protokoll_meldung;
        std::string aus_danach, aus2_danach;
    };
    const std::string rest = "2 Zeilen bearbeitet\n";
    const auto ausgabe = [](const char* nr_wort, const char* name) {
        return std::string("src/osra") + nr_wort + " '" + name + "' ist die Ausgabe dieses Laufs\n";
    };
    const Fall faelle[] = {
        {"include '<aus>'; $ = &;", 1, ausgabe("900 Include-Datei", "<aus>"), alt, alt2},
        {"prolog EIN = '<aus>'; $ = &;", 1, ausgabe("301 eingabedatei", "<aus>"), alt, alt2},
        {"prolog h = Nl ('<aus>', '<idx>'); $ = &;", 1, ausgabe("5791 Nl", "<aus>"), alt, alt2},
        {"prolog h = Nl ('<idx>', '<hart>'); $ = &;", 1, ausgabe("5791 Nl", "<hart>"), alt, alt2},
        {"prolog h = '<sym>' nldat '<idx>'; $ = &;", 1, ausgabe("5805 nldat", "<sym>"), alt, alt2},
        {"if (ZNR == 1) x = getfile '<aus>'; $ = &;", 1, ausgabe("5364 getfile", "<aus>"), "a\n",
         alt2},
        {"x getta '<punkt>'; $ = &;", 1, ausgabe("5615 getta", "<punkt>"), alt, alt2},
        {"v agetfile '<hart>'; $ = &;", 1, ausgabe("5418 agetfile", "<hart>"), alt, alt2},
        {"v Veko '<sym>'; $ = &;", 1, ausgabe("5878 Veko", "<sym>"), alt, alt2},
        {"if (ZNR == 0) 'PUT' putfile '<aus>'; $ = &;", 1, ausgabe("5332 putfile", "<aus>"), alt,
         alt2},
        {"if (ZNR == 0) 'PUT' putfile '<fd>'; $ = &;", 1, ausgabe("5332 putfile", "<fd>"), alt,
         alt2},
        {"$ = &; if (ZNR == 1) { svg_open; svg_close '<aus>'; }", 1,
         ausgabe("6665 svg_close", "<aus>"), "a\nb\n", alt2},
        {"$ = &;", 0, rest, "a\nb\n", alt2},
        {"z = 1;", 0, rest, "", alt2},
        // AUS onto the output by any name: one output, written on.
        {"prolog AUS = '<aus>'; $ = &;", 0, rest, "a\nb\n", alt2},
        {"prolog AUS = '<punkt>'; $ = &;", 0, rest, "a\nb\n", alt2},
        {"prolog { $ = 'kopf\n'; AUS = '<hart>'; } $ = &;", 0, rest, "kopf\na\nb\n", alt2},
        {"prolog AUS = '<sym>'; z = 1;", 0, rest, "", alt2},
        {"prolog AUS = '<aus2>'; $ = &;", 0, rest, "", "a\nb\n"},
        {"prolog AUS = '<aus2>'; if (ZNR == 1) h = Nl ('<aus2>', '<idx>'); $ = &;", 1,
         ausgabe("5791 Nl", "<aus2>"), alt, "a\n"},
        {"prolog AUS = '<aus2>'; if (ZNR == 1) x = getfile '<aus2>'; $ = &;", 1,
         ausgabe("5364 getfile", "<aus2>"), alt, "a\n"},
        {"prolog AUS = '<aus2>'; if (ZNR == 1) 'PUT' putfile '<aus2>'; $ = &;", 1,
         ausgabe("5332 putfile", "<aus2>"), alt, "a\n"},
        // A run that fails before it writes keeps the old bytes.
        {"$ = (;", 1, "src/osra268", alt, alt2},
        {"include '<inc>'; prolog AUS = '<inc>'; $ = &;", 1,
         "src/osra303 ausgabedatei '<inc>' ist die eingabedatei\n", alt, alt2},
        {"prolog return 3; $ = &;", 3, "", alt, alt2},
    };
    for (const Fall& f : faelle) {
        const std::string aus = d.file("aus.txt", alt);
        const std::string aus2 = d.file("aus2.txt", alt2);
        std::remove(hart.c_str());
        std::remove(sym.c_str());
        ASSERT_EQ(link(aus.c_str(), hart.c_str()), 0);
        ASSERT_EQ(symlink(aus.c_str(), sym.c_str()), 0);
        EigeneDatei ein_f(zum_lesen_oeffnen(ein, false));
        EigeneDatei aus_f(zum_schreiben_oeffnen(aus, false));
        ASSERT_TRUE(ein_f && aus_f);
        const std::pair<std::string, std::string> namen[] = {
            {"<aus>", aus},
            {"<aus2>", aus2},
            {"<idx>", idx},
            {"<inc>", inc},
            {"<hart>", hart},
            {"<sym>", sym},
            {"<punkt>", d.path() + "/./aus.txt"},
            {"<fd>", "/proc/self/fd/" + std::to_string(fileno(aus_f.get()))}};
        // Each placeholder once, left to right: a name put in is not read again.
        const auto einsetzen = [&](std::string t) {
            for (size_t i = 0; (i = t.find('<', i)) != std::string::npos;) {
                size_t weiter = i + 1;
                for (const auto& [zeichen, name] : namen)
                    if (t.compare(i, zeichen.size(), zeichen) == 0) {
                        t.replace(i, zeichen.size(), name);
                        weiter = i + name.size();
                        break;
                    }
                i = weiter;
            }
            return t;
        };
        const std::string programm = einsetzen(f.programm);
        std::ostringstream prot;
        Parameter p;
        p.protokoll = &prot;
        p.steuerstring = programm.c_str();
        p.ein = ein_f.get();
        p.aus = aus_f.get();
        p.aus_ungeleert = true;
        const int status = osra_ausfuehren(p);
        // A run that switched to AUS hands its file back, as to the window.
        if (p.aus != aus_f.get()) std::fclose(p.aus);
        aus_f.reset();
        EXPECT_EQ(status, f.status) << programm << "\n" << prot.str();
        EXPECT_NE(prot.str().find(einsetzen(f.protokoll_meldung)), std::string::npos)
            << programm << "\n"
            << prot.str();
        EXPECT_EQ(TempDir::read(aus), f.aus_danach) << programm;
        EXPECT_EQ(TempDir::read(aus2), f.aus2_danach) << programm;
        EXPECT_EQ(TempDir::read(ein), "a\nb\n") << programm;
    }
}

// The run has a thread of its own: an exception a word lets out is thrown
// again on the caller's thread, where the module's guard makes it the run's
// message (a failed allocation is the run's own); the output the run never
// wrote keeps its bytes.
TEST(OsraLauf, AusnahmeEinesWortsKommtBeimAufruferAn) {
    struct Fall {
        void (*werfen)(const std::string& name);
        std::string protokoll;
    };
    const Fall faelle[] = {
        {[](const std::string& name) { throw std::runtime_error("probe " + name); },
         "src/osra376 Ausnahme: probe a.txt\n"},
        {[](const std::string&) { throw std::bad_alloc(); }, "src/osra376 kein Speicher\n"},
    };
    TempDir d;
    for (const Fall& f : faelle) {
        const std::string aus = d.file("aus.txt", "ALT\n");
        EigeneDatei aus_f(zum_schreiben_oeffnen(aus, false));
        ASSERT_TRUE(aus_f);
        std::ostringstream prot;
        Parameter p;
        p.protokoll = &prot;
        p.steuerstring = "x = getfile 'a.txt'; $ = x;";
        p.aus = aus_f.get();
        p.aus_ungeleert = true;
        Ausfuehrung wie;
        wie.beim_oeffnen = f.werfen;
        const int status = bewacht_laufen(p.protokoll, "src/osra", 376, " kein Speicher\n",
                                          [&] { return osra_ausfuehren(p, wie); });
        aus_f.reset();
        EXPECT_EQ(status, 1);
        EXPECT_EQ(prot.str(), f.protokoll);
        EXPECT_EQ(TempDir::read(aus), "ALT\n");
    }
}

// The file words and include never wait for a FIFO's
// other end: without a writer it reads as ended, without a reader it does
// not open for writing.
TEST(OsraDateiwoerter, FifoOhneGegenstelleHaeltDenLaufNicht) {
    TempDir d;
    const std::string fifo = d.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Dateifall faelle[] = {
        {"$ = '[' + getfile '" + fifo + "' + ']\n';", 0, "[]\n", ""},
        {"v agetfile '" + fifo + "'; $ = len v + \"\\n\";", 0, "0\n", ""},
        {"include '" + fifo + "'; $ = 'da\n';", 0, "da\n", ""},
        {"'x' putfile '" + fifo + "';", 1, "", "src/osra5330 openfehler bei putfile \n"},
    };
    for (const auto& fall : faelle) {
        ToolResult r;
        EXPECT_TRUE(ohne_warten(fifo, [&] { r = lauf(fall.programm); })) << fall.programm;
        fall.pruefen(r);
    }
}

#ifdef __linux__
// A read that fails is an error, not a short file; a directory, which opens
// but holds no bytes to read, counts as a file that does not open.
TEST(OsraDateiwoerter, LesefehlerUndVerzeichnis) {
    TempDir d;
    const Dateifall faelle[] = {
        // Reading this process's memory at offset 0 fails.
        {"$ = getfile '/proc/self/mem';", 1, "", "src/osra5359 lesefehler bei getfile \n"},
        {"x getta '/proc/self/mem';", 1, "", "src/osra5610 lesefehler bei getfile \n"},
        {"v agetfile '/proc/self/mem';", 1, "", "src/osra5416 lesefehler bei agetfile \n"},
        {"$ = '[' + getfile '" + d.path() + "' + ']\n';", 0, "[]\n", ""},
        {"v agetfile '" + d.path() + "';", 1, "", "src/osra5412 openfehler bei agetfile \n"},
    };
    for (const auto& fall : faelle) {
        const ToolResult r = lauf(fall.programm);
        fall.pruefen(r);
    }
}
#endif

TEST(OsraGetfile, KeepsBytesAfterControlZ) {
    TempDir d;
    std::string f = d.file("daten.txt", std::string("a\r\nb\x1a"
                                                    "c\r",
                                                    7));
    auto r = lauf("$ = getfile '" + f + "';");
    EXPECT_EQ(r.status, 0) << r.protokoll;
    EXPECT_EQ(r.ausgabe, std::string("a\nb\x1a"
                                     "c\r",
                                     6));
}

} // namespace
