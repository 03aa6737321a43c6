// Environment, directory, conversion, interest and reload words where a
// program test cannot reach: failures with their first protocol line, every
// entry of a listing, a fixed clock, descriptors after a run, and the reload
// and solver modules on their own.
#include "nl.h"
#include "osra/dirreader.h"
#include "osra/ausfuehren.h"
#include "osra/interpreter.h"
#include "osra/uhrquelle.h"
#include "deskriptoren.h"
#include "tool_fixture.h"
#include "zins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

ToolResult lauf(const std::string& programm) {
    return run_tool([](Parameter& p) { return osra_ausfuehren(p); }, programm, ToolInput::none(),
                    false);
}

// Runs in a fresh directory, so relative names in the programs stay there.
struct InTempDir {
    TempDir dir;
    fs::path alt = fs::current_path();
    InTempDir() { fs::current_path(dir.path()); }
    ~InTempDir() { fs::current_path(alt); }
};

struct Fehlerfall {
    const char* programm;
    const char* erste_zeilen; // the innermost messages, before the evaluator's chain
};

TEST(OsraUmgebungsworte, FehlerMitIhrerMeldung) {
    InTempDir t;
    t.dir.file("idx", "0\tA\n");
    const Fehlerfall faelle[] = {
        {"x = utf8 '\xC3';", "src/osra4430 utf8 Rechtsargument ungueltiger utf8str11950\n"},
        {"x = utf8 '\xC3\x28';", "src/osra4430 utf8 Rechtsargument ungueltiger utf8str219540\n"},
        {"x = utf8 'ab';", "src/osra4430 utf8 Rechtsargument ungueltiger utf8str29798\n"},
        {"x = 1 utf8 65;",
         "src/osra4382 utf bitte mit Recht- aber ohne Linkssargument aufrufen!\n"},
        {"x = utf8 '';", "src/osra4433 utf8 Rechtsargument int oder text mit len >=1 \n"},
        {"x = utf8 y;",
         "src/osra614 var 'y' hat ungueltigen typ0\nsrc/osra4385 utf Rechtsargument Fehler\n"},
        {"x = roem 'X V';", "src/osra4593 roemtoint fehler\n"},
        {"x = roem 1.5;", "src/osra4668 Operation roem: Rechtsargument weder text noch int\n"},
        {"x = roem y;", "src/osra614 var 'y' hat ungueltigen typ0\nsrc/osra4667\n"},
        {"x = datum 1.5;",
         "src/osra4676 Operation datum: Rechtsargument weder text noch int noch Rdir\n"},
        {"x = 'j' datum;", "src/osra5724 'jetzt' benoetigt keine argumente !!!\n"},
        {"x = wochentag 1.5;", "src/osra4702 fehler bei wochentag\n"},
        {"x = 1 wochentag 1;", "src/osra4687 fehler bei wochentag\n"},
        {"x = cent 1.5;", "src/osra4743 Operation cent: Rechtsargument weder text noch int\n"},
        {"x = cent '99999999999999999,5';",
         "src/osra4744 Operation cent: Betrag ausserhalb des Zahlbereichs\n"},
        {"x = 1 cent 5;", "src/osra4742 Operation cent: ohne Linksargument, mit Rechtsargument\n"},
        {"x = zins 5;", "src/osra4770 kein gueltiger zinsaufruf\n"},
        {"x = 1 zins '0-1;1+2';", "src/osra4767 kein gueltiger zinsaufruf\n"},
        {"x = getenv 5;", "src/osra5570 getenv rechtsarg muss text sein\n"},
        {"x = 3 getenv 'PATH';", "src/osra5571 getenv linksarg muss variable sein\n"},
        {"x = putenv 5;", "src/osra5598 putenv fehler\n"},
        {"x = 1 putenv 'A=1';", "src/osra5595 putenv benoetigt 1 rechtes textargument !!!\n"},
        {"x = clock (1);", "src/osra5751 clock benoetigt keine argumente !!!\n"},
        {"x = system 5;", "src/osra5763 up system benoetigt 1 rechtes textargument !!!\n"},
        {"x = 1 system 'true';", "src/osra5760 up system benoetigt 1 rechtes textargument !!!\n"},
        {"x = sommer '.';", "src/osra7761 sommer arg fehler\n"},
        {"x = sommer ('.', 1, 2);", "src/osra7761 sommer arg fehler\n"},
        {"x = sommer (5, 6);", "src/osra7765 sommer arg fehler\n"},
        {"x = sommer ('.', '6');", "src/osra7769 sommer arg fehler\n"},
        {"x = 'a' sommer '.';", "src/osra7750 sommer braucht liarg\n"},
        {"x = 5 sommer 6;", "src/osra7755 sommer braucht rearg\n"},
        {"x = Rdir 'gibt_es_nicht';", "src/osra6297Rdir init2 fehler\n"},
        {"x = Rdir '';", "src/osra6297Rdir init2 fehler\n"},
        {"x = Rdir 5;", "src/osra6295Rdir init1 fehler\n"},
        {"x = 1 Rdir '.';", "src/osra6289 operanden fehler bei rdir \n"},
        {"x = read 5;", "src/osra6305 read fehler2 !!!\n"},
        {"x = 1 read (a, b);", "src/osra6303 read fehler1 !!!\n"},
        {"x = read (a, b, c);", "src/osra6307 read fehler3 !!!3\n"},
        {"x = read (1, b);", "src/osra6311 read fehler4 !!!2\n"},
        {"d = Rdir '.'; s = 'x'; x = read (d, s);", "src/osra6315 read fehler4 !!!13\n"},
        {"x = delete 5;", "src/osra6363 operanden fehlen bei delete \n"},
        {"h = 'gibt' nldat 'idx';", "src/nl68open fehler .gibt.\nsrc/osra5804open fehler\n"},
        {"h = 'idx' nldat 'gibt';", "src/nl71gibtopen fehler\nsrc/osra5804open fehler\n"},
        {"h = Nl ('idx', 5);", "src/nl71open fehler\nsrc/osra5790open fehler\n"},
        {"h = Nl 'idx';", "src/osra5774 operanden fehlen bei nldat_init \n"},
        {"h = 1 Nl ('idx', 'idx');", "src/osra5770 operanden fehlen bei nldat_init \n"},
        {"h = 'idx' nldat 5;", "src/osra5801 operanden fehlen bei nldat_init \n"},
        {"h = 'idx' nldat y;", "src/osra614 var 'y' hat ungueltigen typ0\nsrc/osra5799\n"},
        {"r = 'idx' nl 'A';", "src/osra5822 Operanden fehler bei nachladen \n"},
        {"h = Nl ('idx', 'idx'); r = h nl 5;", "src/osra5824 Operanden fehler bei nachladen \n"},
        {"h = Nl ('idx', 'idx'); r = h nl (h, 'A');",
         "src/osra5843 Operanden fehler bei nachladen \n"},
        {"h = Nl ('idx', 'idx'); r = h nl (h, 'A', 'B');",
         "src/osra5839 nachladen benoetigt arglist rechts operanden !!!\n"},
    };
    for (const Fehlerfall& f : faelle) {
        ToolResult r = lauf(f.programm);
        EXPECT_EQ(r.status, 1) << f.programm;
        EXPECT_EQ(r.protokoll.rfind(f.erste_zeilen, 0), 0u) << f.programm << "\n" << r.protokoll;
    }
}

// A payment text the solver cannot read is reported and gives the neutral
// factor; the word itself succeeds.
TEST(OsraZins, UnlesbareZeitGibtEins) {
    ToolResult r = lauf("$ = zins '1..2000-5;1.1.2001+6' + \"\\n\";");
    EXPECT_EQ(r.status, 0) << r.protokoll;
    EXPECT_EQ(r.ausgabe, "1\n");
    EXPECT_NE(r.protokoll.find("fehler src/zins242\nfehler src/zins158\n"), std::string::npos)
        << r.protokoll;
}

TEST(Zins, ZahlungenUndZeiten) {
    struct {
        const char* text;
        size_t anzahl;
        double zeit1;
        double betrag1;
        int32_t wiederholung1;
        char einheit1;
    } faelle[] = {
        {"0-1000;1+100*12m", 2, 1.0, 100.0, 12, 'm'},
        {"6m-5;18m+7*3t", 2, 1.0, 7.0, 3, 't'},
        {"0-1;365.2425t+2*4x", 2, 1.0, 2.0, 4, 'j'},
        {"\n0-1\n\nx\n2+3\r\n", 2, 2.0, 3.0, 1, 'j'},
    };
    for (auto& f : faelle) {
        Zins z;
        std::ostringstream log;
        ASSERT_EQ(z.parse_payments(f.text, log), 0) << f.text;
        ASSERT_EQ(z.payments().size(), f.anzahl) << f.text;
        const Payment& p = z.payments()[1];
        EXPECT_NEAR(p.time, f.zeit1, 1e-12) << f.text;
        EXPECT_EQ(p.amount, f.betrag1) << f.text;
        EXPECT_EQ(p.repeat, f.wiederholung1) << f.text;
        EXPECT_EQ(p.unit, f.einheit1) << f.text;
        EXPECT_EQ(z.payments()[0].time, 0.0) << f.text;
        EXPECT_EQ(log.str(), "") << f.text;
    }
}

TEST(Nachladedatei, SchluesselvergleichWieStrcmp) {
    // strcmp's sign for every pair, short and long keys and bytes above
    // 0x7F (which compare unsigned) among them.
    const char* const keys[] = {"",           "a",          "Ab",           "Abc",
                                "z",          "\xC3\xA4",   "abcdefgh",     "abcdefg",
                                "abcdefghi",  "abcdefghij", "abcdefgh\xFF", "abcdefgi",
                                "abcdefghia", "abcdefg\x01"};
    auto vorzeichen = [](int c) { return (c > 0) - (c < 0); };
    for (const char* a : keys)
        for (const char* b : keys) {
            size_t la = std::strlen(a);
            IndexEntry e = nl_eintrag(0, b, std::strlen(b));
            EXPECT_EQ(vorzeichen(nl_key_compare(a, la, nl_schluesselanfang(a, la), e)),
                      vorzeichen(std::strcmp(a, b)))
                << a << " " << b;
        }
}

// Offsets are 64-bit: a record behind 4 GiB is found where a 32-bit
// offset would have wrapped to another record.
TEST(Nachladedatei, OffsetUeber32Bit) {
    TempDir t;
    std::string daten = t.path() + "/dat";
    {
        FILE* f = std::fopen(daten.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_GE(std::fputs("1 vorn\n\n", f), 0);
        ASSERT_EQ(fseeko(f, (off_t{1} << 32) + 8, SEEK_SET), 0);
        ASSERT_GE(std::fputs("1 hinten\n\n", f), 0);
        ASSERT_EQ(std::fclose(f), 0);
    }
    std::string idx = t.file("idx", "0\tA\n4294967304\tH\n");
    Nachladedatei n;
    std::ostringstream log;
    ASSERT_EQ(n.open(daten, idx, log), 0) << log.str();
    std::string rec;
    n.lookup("H", rec, log);
    EXPECT_EQ(rec, "1 hinten\n\n");
    n.lookup("A", rec, log);
    EXPECT_EQ(rec, "1 vorn\n\n");
}

// The record ends at its first NUL byte, and a NUL byte in the index ends
// the part that holds entries.
TEST(Nachladedatei, NulBytes) {
    TempDir t;
    std::string daten = t.file("dat", std::string("1 a\0b\n2 c\n\n", 11));
    std::string idx = t.file("idx", std::string("0\tA\n\0\n0\tB\n", 10));
    Nachladedatei n;
    std::ostringstream log;
    ASSERT_EQ(n.open(daten, idx, log), 0);
    EXPECT_EQ(n.eintragszahl(), 1u);
    std::string rec;
    n.lookup("A", rec, log);
    EXPECT_EQ(rec, "1 a");
    n.lookup("B", rec, log);
    EXPECT_EQ(rec, "");
}

// The text cell is put into the table by hand, so the test reads every path
// straight from it while the program steps through the directory.
struct Umgebung {
    Interpreter ip;
    std::ostringstream prot;
    std::shared_ptr<std::string> zelle = std::make_shared<std::string>();

    Umgebung() {
        ip.protokoll = &prot;
        variablen.assign(30, Var());
        Var p;
        p.name = "p";
        Term t;
        t.term_typ = TEXTPTR;
        t.obj = zelle;
        in_variable<ablage_zuweisung>(p, t);
        variablen.push_back(std::move(p));
    }
    ~Umgebung() {
        variablen.clear();
        programmspeicher.freigeben();
    }
    int32_t rechne(const char* text, Term& r) {
        const char* c = text;
        Anw a;
        if (ip.get_anw(c, a) != 0) return 1;
        return ip.wert(a.term, &r);
    }
};

TEST(OsraRdir, LiestAlleEintraegeMitArt) {
    InTempDir t;
    fs::create_directories("baum/sub");
    t.dir.file("baum/datei", "");
    fs::create_symlink("datei", "baum/link");
    fs::create_symlink("nirgends", "baum/tot");
    Umgebung u;
    Term r;
    ASSERT_EQ(u.rechne("d = Rdir 'baum';", r), 0) << u.prot.str();
    ASSERT_EQ(u.rechne("datum d;", r), 0) << u.prot.str();
    EXPECT_EQ(r.term_typ, TEXT);
    EXPECT_EQ(r.text, ""); // no entry yet
    std::map<std::string, int64_t> gesehen;
    std::string zeit;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(u.rechne("read (d, p);", r), 0) << u.prot.str();
        if (r.izahl == 0) break;
        EXPECT_TRUE(gesehen.emplace(*u.zelle, r.izahl).second) << *u.zelle;
        Term z;
        ASSERT_EQ(u.rechne("datum d;", z), 0);
        if (*u.zelle == "baum/datei") zeit = z.text;
    }
    std::map<std::string, int64_t> erwartet = {{"baum/.", 2},   {"baum/..", 2},   {"baum/datei", 1},
                                               {"baum/sub", 2}, {"baum/link", 3}, {"baum/tot", 3}};
    EXPECT_EQ(gesehen, erwartet);
    // After the end read keeps giving 0, and the cell keeps the last path.
    std::string letzter = *u.zelle;
    ASSERT_EQ(u.rechne("read (d, p);", r), 0);
    EXPECT_EQ(r.izahl, 0);
    EXPECT_EQ(*u.zelle, letzter);
    // The time text: year, two-digit month, the day without padding.
    int j = 0, mo = 0, ta = 0, h = 0, mi = 0, s = 0;
    ASSERT_EQ(std::sscanf(zeit.c_str(), "%d-%d-%d %d:%d:%d", &j, &mo, &ta, &h, &mi, &s), 6) << zeit;
    std::tm tm{};
    tm.tm_year = j - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = ta;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    EXPECT_LE(std::labs(static_cast<long>(std::mktime(&tm) - std::time(nullptr))), 60L) << zeit;
    char tagtext[8];
    std::snprintf(tagtext, sizeof tagtext, "-%d ", ta);
    EXPECT_NE(zeit.find(tagtext), std::string::npos) << zeit;
    EXPECT_EQ(zeit[7], '-') << zeit;
}

TEST(DirReader, PfadEndetMitTrenner) {
    EXPECT_EQ(DirReader("baum").pfad, "baum/");
    EXPECT_EQ(DirReader("baum/").pfad, "baum/");
    EXPECT_EQ(DirReader("baum\\").pfad, "baum\\");
    EXPECT_FALSE(DirReader("").dir.offen());
}

// delete drops this variable's share: the other variable keeps the vector.
TEST(OsraDelete, GeteilterVektorBleibtDemAnderen) {
    Umgebung u;
    Var v;
    v.name = "a";
    v.vektor_setzen(std::make_shared<IVektor>(IVektor{4, 5}));
    variablen.push_back(std::move(v));
    Term r;
    ASSERT_EQ(u.rechne("b = a;", r), 0) << u.prot.str();
    ASSERT_EQ(u.rechne("x = delete a;", r), 0) << u.prot.str();
    EXPECT_EQ(variablen[31].typ, V_NONE);
    EXPECT_FALSE(variablen[31].obj);
    ASSERT_EQ(u.rechne("b[1];", r), 0) << u.prot.str();
    EXPECT_EQ(r.izahl, 5);
    // The variable takes a new kind once deleted.
    ASSERT_EQ(u.rechne("a = 'neu';", r), 0) << u.prot.str();
    EXPECT_EQ(variablen[31].typ, V_TEXT);
}

TEST(OsraDatum, OhneOperandDieOrtszeit) {
    std::tm t{};
    t.tm_year = 2020 - 1900;
    t.tm_mon = 8;
    t.tm_mday = 29;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    ortszeit_festlegen(&t);
    ToolResult r = lauf("d = datum; $ = d + \"\\n\";");
    ortszeit_festlegen(nullptr);
    EXPECT_EQ(r.status, 0) << r.protokoll;
    EXPECT_EQ(r.ausgabe, "2020-09-29 14:05:09\n");
}

size_t offene_deskriptoren() {
    size_t n = 0;
    for (auto& e : fs::directory_iterator("/proc/self/fd")) {
        (void)e;
        ++n;
    }
    return n;
}

// Handles still held by variables when the run ends are released with the
// variable table, also after a run that failed.
TEST(OsraHandles, AmEndeDesLaufsFreigegeben) {
    InTempDir t;
    t.dir.file("dat", "");
    std::FILE* f = std::fopen("idx", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fclose(f), 0);
    size_t vorher = offene_deskriptoren();
    ToolResult r = lauf("d = Rdir '.'; e = d; h = Nl ('dat', 'idx'); $ = 'ok';");
    EXPECT_EQ(r.status, 0) << r.protokoll;
    EXPECT_EQ(offene_deskriptoren(), vorher);
    r = lauf("d = Rdir '.'; h = 'dat' nldat 'idx'; x = y;");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(offene_deskriptoren(), vorher);
}

ToolResult lauf_mit_dateien(const std::string& programm, FILE* aus = nullptr) {
    Parameter p;
    std::ostringstream prot, temp;
    p.protokoll = &prot;
    p.aus = aus;
    if (!aus) p.aus_stream = &temp;
    p.steuerstring = programm.c_str();
    ToolResult r;
    r.status = osra_ausfuehren(p);
    r.protokoll = prot.str();
    r.ausgabe = temp.str();
    // The run's own input and output are still open here.
    EXPECT_EQ(vererbte_dateien("."), std::vector<std::string>{});
    for (FILE* f : {p.ein, p.aus})
        if (f && f != aus) std::fclose(f);
    return r;
}

// The target of each "N -> target" line of a listing, whole: a name may hold
// blanks, and a file deleted while open ends in " (deleted)".
std::vector<std::string> ziele_der_liste(const std::string& liste) {
    std::vector<std::string> ziele;
    std::istringstream zeilen(liste);
    for (std::string z; std::getline(zeilen, z);)
        if (const size_t pfeil = z.find(" -> "); pfeil != std::string::npos)
            ziele.push_back(z.substr(pfeil + 4));
    return ziele;
}

// A command started by system holds the standard files only; and every file
// the run holds while it runs (input, output, a reload pair, a listing) is
// close-on-exec, so no other child of the process inherits it either. The
// process may hold more than the run's files, whatever it inherited from
// whoever started it (a test runner's log, a pipe, a file deleted since):
// each of its descriptors is one line, its flags first and then the whole
// target, and only the run's files are looked at.
TEST(OsraSystem, BefehlErbtKeineDateiDesLaufs) {
    InTempDir t;
    t.dir.file("ein.txt", "1\n");
    t.dir.file("dat", "A\n");
    t.dir.file("idx", "0\tA\n");
    const std::string wurzel = fs::canonical(t.dir.path()).string();
    // The parent's descriptors with their flags, seen from the command.
    const std::string befehl =
        "ls -l /proc/$$/fd > " + wurzel +
        "/eigene; cd /proc/$PPID/fd && for n in *; do printf \"%s %s\\n\" \"$(sed -n "
        "\"s/^flags:[[:space:]]*//p\" ../fdinfo/$n)\" \"$(readlink $n)\"; done > " +
        wurzel + "/eltern";
    ToolResult r = lauf_mit_dateien("prolog { EIN = 'ein.txt'; AUS = 'aus.txt'; }"
                                    "d = Rdir '.'; h = Nl ('dat', 'idx'); $ = system '" +
                                    befehl + "';");
    EXPECT_EQ(r.status, 0) << r.protokoll;
    EXPECT_EQ(TempDir::read("aus.txt"), "0");
    // The shell's own listing: nothing of the run but the file it writes.
    const std::vector<std::string> eigene = ziele_der_liste(TempDir::read("eigene"));
    EXPECT_FALSE(eigene.empty());
    for (const std::string& ziel : eigene)
        EXPECT_TRUE(ziel.compare(0, wurzel.size(), wurzel) != 0 || ziel == wurzel + "/eigene")
            << ziel;
    std::istringstream eltern(TempDir::read("eltern"));
    std::map<std::string, bool> gesehen;
    for (std::string z; std::getline(eltern, z);) {
        // A descriptor closed while the command looked has no flags.
        const size_t blank = z.find(' ');
        if (blank == 0 || blank == std::string::npos) continue;
        const std::string ziel = z.substr(blank + 1);
        if (ziel.compare(0, wurzel.size(), wurzel) != 0) continue;
        gesehen[ziel.substr(wurzel.size())] = true;
        EXPECT_NE(std::stoul(z.substr(0, blank), nullptr, 8) & O_CLOEXEC, 0u) << ziel;
    }
    for (const char* name : {"", "/ein.txt", "/aus.txt", "/dat"})
        EXPECT_TRUE(gesehen[name]) << "the run held " << name << " open";
}

// What the program wrote comes before what the command writes, on a
// terminal or pipe (the process's standard output) as in the output file,
// which the command may read.
TEST(OsraSystem, AusgabeKommtVorDemBefehl) {
    InTempDir t;
    std::fflush(stdout);
    const int alt = dup(1);
    const int fd = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(dup2(fd, 1), 1);
    close(fd);
    ToolResult r = lauf_mit_dateien("$ = \"a\\n\"; r = system 'echo b'; $ = \"c\\n\";", stdout);
    std::fflush(stdout);
    dup2(alt, 1);
    close(alt);
    EXPECT_EQ(r.status, 0) << r.protokoll;
    EXPECT_EQ(TempDir::read("stdout.txt"), "a\nb\nc\n");

    r = lauf_mit_dateien(
        "prolog AUS = 'aus.txt'; $ = 'a'; r = system 'cat aus.txt > kopie'; $ = 'c';");
    EXPECT_EQ(r.status, 0) << r.protokoll;
    EXPECT_EQ(TempDir::read("kopie"), "a");
    EXPECT_EQ(TempDir::read("aus.txt"), "ac");
}

} // namespace
