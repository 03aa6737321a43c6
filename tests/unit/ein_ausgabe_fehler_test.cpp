// Every module entry on a full disk and on an input that fails to read: a
// numbered message, status 1 and no success summary. Both used to end as if
// the run had gone well.
#include "addsub.h"
#include "charcon.h"
#include "charsta.h"
#include "convert.h"
#include "deskriptoren.h"
#include "hexdump.h"
#include "osra/ausfuehren.h"
#include "platform/prozess.h"
#include "platform/signale.h"
#include "quelle.h"
#include "recordreader.h"
#include "recsta.h"
#include "select.h"
#include "sort.h"
#include "tool_fixture.h"
#include "up.h"
#include "utfsta.h"
#include "wortsta.h"
#include "zeilen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A FILE of `groesse` bytes whose every read fails: seeks and the length
// work, so the tools that measure the input first get as far as reading it.
struct Kaputt {
    off64_t pos = 0, groesse = 64;
};

FILE* unlesbare_datei() {
    cookie_io_functions_t f{};
    f.read = [](void*, char*, size_t) -> ssize_t { return -1; };
    f.seek = [](void* c, off64_t* off, int woher) {
        Kaputt* k = static_cast<Kaputt*>(c);
        off64_t basis = woher == SEEK_SET ? 0 : woher == SEEK_CUR ? k->pos : k->groesse;
        k->pos = basis + *off;
        *off = k->pos;
        return 0;
    };
    f.close = [](void* c) {
        delete static_cast<Kaputt*>(c);
        return 0;
    };
    return fopencookie(new Kaputt, "rb", f);
}

// A stream buffer that fails both ways, as a broken pipe or device would.
struct KaputtBuf : std::streambuf {
    int_type underflow() override { throw std::runtime_error("lesefehler"); }
    int_type overflow(int_type) override { return traits_type::eof(); }
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return 0; }
};

const std::string TEXT = "3000 b\n4000 x\n\n3000 a\n\n";

int recsort(Parameter& p) {
    return Sort().recsort(p);
}
int titsort(Parameter& p) {
    return Sort().titsort(p);
}
int recsel(Parameter& p) {
    return Select().recsel(p);
}
int titsel(Parameter& p) {
    return Select().titsel(p);
}
int reccon(Parameter& p) {
    return Convert().reccon(p);
}
int muscon(Parameter& p) {
    return Convert().muscon(p);
}
int addsub(Parameter& p) {
    return Addsub().addsub(p);
}
int ostrivo(Parameter& p) {
    return osra_ausfuehren(p);
}

struct Modul {
    const char* name;
    ToolEntry entry;
    std::string steuer;
    int typ;     // Parameter::typ
    bool zweite; // compares with a second file
    std::string lesefehler, schreibfehler;
    // A directory opened as a file reads with EISDIR, but cannot be
    // measured: ADDSUB refuses it before it reads.
    bool verzeichnis = true;
};

std::vector<Modul> module() {
    const std::string L = " Lesefehler Eingabe\n", S = " Schreibfehler Ausgabe\n";
    return {
        {"RECSORT", recsort, "", 0, false, "src\\sort188" + L, "src\\sort189" + S},
        {"TITSORT", titsort, "kat=3000,s=6,l=4", 0, false, "src\\sort298" + L, "src\\sort299" + S},
        {"RECSEL", recsel, "3000", 0, false, "src\\select234" + L, "src\\select236" + S},
        {"TITSEL", titsel, "3000", 0, false, "src\\select266" + L, "src\\select268" + S},
        {"RECCON", reccon, "a=b;", 0, false, "src\\convert116" + L, "src\\convert118" + S},
        {"MUSCON", muscon, "a=b;", 0, false, "src\\convert158" + L, "src\\convert160" + S},
        {"CHARCON", charcon, "a=b;", 0, false, "src\\charcon214" + L, "src\\charcon216" + S},
        {"CHARCON utf2dos", charcon, "", 20, false, "src\\charcon214" + L, "src\\charcon216" + S},
        {"CHARCON win2utf", charcon, "", 23, false, "src\\charcon214" + L, "src\\charcon216" + S},
        {"dos2win", dos2win, "", 0, false, "src\\charcon214" + L, "src\\charcon216" + S},
        {"trim", trim, "", 0, false, "src\\charcon214" + L, "src\\charcon216" + S},
        {"ADDSUB", addsub, "addanf=x;addend=y", 0, false, "src\\addsub51" + L, "src\\addsub53" + S,
         false},
        {"CHARSTA", charsta, "", 0, false, "src\\charsta44" + L, "src\\charsta45" + S},
        {"CHARSTA typ=utfsta", charsta, "typ=utfsta", 0, false, "src\\utfsta48" + L,
         "src\\utfsta49" + S},
        {"UTFSTA", utfsta, "", 0, false, "src\\utfsta48" + L, "src\\utfsta49" + S},
        {"RECSTA", recsta, "s=1,l=4", 0, false, "src\\recsta169" + L, "src\\recsta171" + S},
        {"KATSTA", katsta, "", 0, false, "src\\recsta136" + L, "src\\recsta138" + S},
        {"HEXDUMP", hexdump, "", 0, false, "src\\hexdump63" + L, "src\\hexdump65" + S},
        {"zeilen_kopieren", zeilen_kopieren, "", 0, false, "src\\zeilen40" + L,
         "src\\zeilen42" + S},
        {"RECVGL", recvgl, "", 0, true, "src\\zeilen60" + L, "src\\zeilen62" + S},
        {"WORTSTA", wortsta, "", 0, false, "src\\wortsta77" + L, "src\\wortsta79" + S},
        {"WORTVGL", wortvgl, "", 0, true, "src\\wortsta81" + L, "src\\wortsta83" + S},
        {"Ostrivo", ostrivo, "$ = &;", 0, false, "src/osra352" + L, "src/osra374" + S},
    };
}

TEST(EinAusgabeFehler, VolleAusgabeIstKeinErfolg) {
    TempDir dir;
    const std::string zweite = dir.file("zweite", TEXT + "3000 c\n\n");
    for (const Modul& m : module()) {
        ToolResult r = run_tool(m.entry, m.steuer, ToolInput::file(TEXT), true, [&](Parameter& p) {
            p.aus = std::fopen("/dev/full", "wb");
            p.typ = m.typ;
            if (m.zweite) p.zweite_datei = zweite.c_str();
        });
        EXPECT_EQ(r.status, 1) << m.name;
        EXPECT_EQ(r.protokoll, m.schreibfehler) << m.name;
    }
    Sort::reset_prozess_werte();
}

TEST(EinAusgabeFehler, UnlesbareEingabeIstKeinEnde) {
    TempDir dir;
    const std::string zweite = dir.file("zweite", TEXT);
    for (bool verzeichnis : {true, false}) {
        for (const Modul& m : module()) {
            if (verzeichnis && !m.verzeichnis) continue;
            ToolResult r =
                run_tool(m.entry, m.steuer, ToolInput::file(TEXT), true, [&](Parameter& p) {
                    p.ein = verzeichnis ? std::fopen(dir.path().c_str(), "rb") : unlesbare_datei();
                    p.typ = m.typ;
                    if (m.zweite) p.zweite_datei = zweite.c_str();
                });
            EXPECT_EQ(r.status, 1) << m.name << (verzeichnis ? " (directory)" : "");
            EXPECT_EQ(r.protokoll, m.lesefehler) << m.name << (verzeichnis ? " (directory)" : "");
        }
    }
    Sort::reset_prozess_werte();
}

// The comparisons read a second file too; its failure is a read error as well.
TEST(EinAusgabeFehler, UnlesbareZweiteDatei) {
    TempDir dir;
    for (auto [entry, text] : {std::pair<ToolEntry, std::string>{recvgl, "src\\zeilen60"},
                               {wortvgl, "src\\wortsta81"}}) {
        ToolResult r = run_tool(entry, "", ToolInput::file("a\n"), true,
                                [&](Parameter& p) { p.zweite_datei = dir.path().c_str(); });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.protokoll, text + " Lesefehler Eingabe\n");
    }
}

// A FIFO as the second file, with nobody writing to it, is an empty file:
// opening it must not hold the window until a writer comes.
TEST(EinAusgabeFehler, ZweiteDateiFifoOhneSchreiber) {
    TempDir dir;
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string leere_datei = dir.file("leer", "");
    for (ToolEntry entry : {ToolEntry(recvgl), ToolEntry(wortvgl)}) {
        ToolResult leer, r;
        leer = run_tool(entry, "", ToolInput::file("a\n"), true,
                        [&](Parameter& p) { p.zweite_datei = leere_datei.c_str(); });
        EXPECT_TRUE(ohne_warten(fifo, [&] {
            r = run_tool(entry, "", ToolInput::file("a\n"), true,
                         [&](Parameter& p) { p.zweite_datei = fifo.c_str(); });
        }));
        EXPECT_EQ(r.status, leer.status);
        EXPECT_EQ(r.ausgabe, leer.ausgabe);
        EXPECT_EQ(r.protokoll, leer.protokoll);
    }
}

// How a child process ended, and the protocol it sent back.
struct Kindende {
    bool normal = false; // exited, not ended by a signal
    int status = -1;
    std::string protokoll;
};

// Runs schritt in a child that ignores the write signals as every program
// of ours does from its start: whatever the step does to the process (a
// signal, a limit) stays there. The child sends its protocol through a pipe
// and exits with the step's status.
Kindende im_kind(const std::function<int(std::string&)>& schritt) {
    int rohr[2];
    if (pipe(rohr) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(rohr[0]);
        signale_einrichten();
        std::string protokoll;
        const int st = schritt(protokoll);
        const char* p = protokoll.data();
        for (size_t n = protokoll.size(); n > 0;) {
            const ssize_t w = write(rohr[1], p, n);
            if (w <= 0) _exit(99);
            p += w;
            n -= size_t(w);
        }
        _exit(st);
    }
    close(rohr[1]);
    Kindende k;
    char stueck[4096];
    ssize_t n;
    while ((n = read(rohr[0], stueck, sizeof stueck)) > 0) k.protokoll.append(stueck, size_t(n));
    close(rohr[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return k;
    k.normal = WIFEXITED(status);
    k.status = k.normal ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return k;
}

// A pipe whose reader has gone (EPIPE) and a file beyond the size limit
// (EFBIG) are write errors like a full disk: every module reports its
// write message with status 1, and the process lives on.
TEST(EinAusgabeFehler, LeserWegUndDateigrenzeSindSchreibfehler) {
    TempDir dir;
    const std::string zweite = dir.file("zweite", TEXT + "3000 c\n\n");
    const std::string gross = dir.path() + "/gross";
    const struct {
        const char* name;
        std::function<FILE*()> senke; // run in the child, after the input is made
    } senken[] = {
        {"pipe without reader",
         [] {
             int fd[2];
             if (pipe(fd) != 0) return static_cast<FILE*>(nullptr);
             close(fd[0]);
             return fdopen(fd[1], "wb");
         }},
        {"file size limit",
         [&] {
             FILE* f = std::fopen(gross.c_str(), "wb");
             struct rlimit grenze {};
             getrlimit(RLIMIT_FSIZE, &grenze);
             grenze.rlim_cur = 1;
             setrlimit(RLIMIT_FSIZE, &grenze);
             return f;
         }},
    };
    for (const auto& s : senken) {
        for (const Modul& m : module()) {
            const Kindende k = im_kind([&](std::string& protokoll) {
                ToolResult r =
                    run_tool(m.entry, m.steuer, ToolInput::file(TEXT), true, [&](Parameter& p) {
                        p.aus = s.senke();
                        p.typ = m.typ;
                        if (m.zweite) p.zweite_datei = zweite.c_str();
                    });
                protokoll = r.protokoll;
                return r.status;
            });
            EXPECT_TRUE(k.normal) << m.name << ", " << s.name << ": ended by signal "
                                  << k.status - 128;
            EXPECT_EQ(k.status, 1) << m.name << ", " << s.name;
            EXPECT_EQ(k.protokoll, m.schreibfehler) << m.name << ", " << s.name;
        }
    }
}

// A command the program runs gets the write signals back: with SIGPIPE
// still ignored, `yes | head` would leave its yes writing errors for ever.
TEST(EinAusgabeFehler, BefehlBekommtSchreibsignaleZurueck) {
    const Kindende k = im_kind([](std::string&) {
        // Bit 12 is SIGPIPE, bit 24 SIGXFSZ in the kernel's mask of the
        // signals the shell finds ignored.
        return shell_ausfuehren("m=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status); "
                                "exit $(( ((0x$m >> 12) & 1) + ((0x$m >> 24) & 1) * 2 ))");
    });
    EXPECT_TRUE(k.normal);
    EXPECT_EQ(k.status, 0) << "1: SIGPIPE ignored, 2: SIGXFSZ ignored, 3: both";
}

// An input that would go on for long: lines offered through a socket until
// the reader leaves or the bound is reached. gesendet counts what went in.
struct Zufuhr {
    static constexpr int64_t GRENZE = int64_t(64) << 20;
    int fd[2] = {-1, -1};
    std::atomic<int64_t> gesendet{0};
    std::thread schreiber;

    Zufuhr() {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd) != 0) return;
        schreiber = std::thread([this] {
            std::string block;
            while (block.size() < (size_t(1) << 16)) block += TEXT;
            while (gesendet < GRENZE) {
                // MSG_NOSIGNAL: a reader that leaves ends the loop, not the tests.
                const ssize_t w = send(fd[1], block.data(), block.size(), MSG_NOSIGNAL);
                if (w <= 0) break;
                gesendet += w;
            }
            close(fd[1]);
        });
    }
    // The reading end, for the module; its owner closes it.
    FILE* lesen() { return fdopen(fd[0], "rb"); }
    ~Zufuhr() {
        if (schreiber.joinable()) schreiber.join();
    }
};

// A module that writes as it reads stops reading at its output's first
// failed write and reports it: a full disk under an endless input must not
// read the input to its end first.
TEST(EinAusgabeFehler, NachErstemSchreibfehlerWirdNichtWeitergelesen) {
    TempDir dir;
    const std::string zweite = dir.file("zweite", TEXT);
    const std::set<std::string> schreibend = {
        "RECSEL",  "TITSEL",          "RECCON", "ADDSUB",  "RECSTA",
        "HEXDUMP", "zeilen_kopieren", "RECVGL", "WORTVGL", "Ostrivo",
    };
    size_t gelaufen = 0;
    for (const Modul& m : module()) {
        if (!schreibend.count(m.name)) continue;
        ++gelaufen;
        const std::string steuer = std::string(m.name) == "HEXDUMP" ? "len=1000000000" : m.steuer;
        Zufuhr zufuhr;
        ToolResult r = run_tool(m.entry, steuer, ToolInput::none(), true, [&](Parameter& p) {
            p.ein = zufuhr.lesen();
            p.aus = std::fopen("/dev/full", "wb");
            if (m.zweite) p.zweite_datei = zweite.c_str();
        });
        EXPECT_EQ(r.status, 1) << m.name;
        EXPECT_EQ(r.protokoll, m.schreibfehler) << m.name;
        // A few blocks of input and the socket's buffer at most.
        EXPECT_LT(zufuhr.gesendet, Zufuhr::GRENZE / 4) << m.name;
    }
    EXPECT_EQ(gelaufen, schreibend.size());
}

// A program that loops in its prolog never comes back to the main loop's
// check: a loop that reads no input went on writing into a full disk for
// ever, and one that reads through next or titel read all of it. Each now
// ends at its next round with the output's write message, the same way
// with the fast paths on and off. The step limit only keeps a regression
// from hanging the suite.
TEST(EinAusgabeFehler, SchleifeEndetAmErstenSchreibfehler) {
    const struct {
        const char* name;
        const char* programm;
        bool zufuhr;       // input through the endless socket
        std::string kette; // the chain below the write message
    } faelle[] = {
        {"no input", "prolog for (i = 0; i >= 0; i++) $ = 'x'; x = 1;", false,
         "src/osra500 fehler\nsrc/osra280 fehler\n"},
        {"inside a block and a function",
         "function f(n) { for (; n >= 0; n++) { $ = 'x'; } return n; }"
         " prolog { x = f(1); } x = 1;",
         false,
         "src/osra500 fehler\nsrc/osra466 fehler\nsrc/osra1991 zuweisungslieferant fehler\n"
         "src/osra702 fehler bei wert\nsrc/osra533 fehler\nsrc/osra466 fehler\n"
         "src/osra280 fehler\n"},
        // No loop at all: the next call ends it, not the stack running out.
        {"recursion",
         "function f(s) { $ = s; return f(s); }"
         " prolog { s = 'x'; for (i = 0; i < 17; i++) s = s + s; x = f(s); } x = 1;",
         false,
         "src/osra438 fehler\nsrc/osra1991 zuweisungslieferant fehler\n"
         "src/osra702 fehler bei wert\nsrc/osra533 fehler\nsrc/osra466 fehler\n"
         "src/osra280 fehler\n"},
        {"next", "prolog for (; next; ) $ = &; x = 1;", true,
         "src/osra500 fehler\nsrc/osra280 fehler\n"},
        {"titel", "prolog { n = t split (',', 'a'); for (; titel t > 0; ) $ = t[1]; } x = 1;", true,
         "src/osra500 fehler\nsrc/osra466 fehler\nsrc/osra280 fehler\n"},
    };
    for (const auto& f : faelle) {
        for (bool datei : {true, false}) {
            ToolResult r[2];
            for (int schnell = 0; schnell < 2; ++schnell) {
                // Unread, the socket would hold its writer, and so the test, for ever.
                std::optional<Zufuhr> zufuhr;
                if (f.zufuhr) zufuhr.emplace();
                KaputtBuf buf;
                std::ostream kaputt(&buf);
                r[schnell] = run_tool(
                    [schnell](Parameter& p) {
                        Ausfuehrung wie;
                        wie.schnellwege = schnell;
                        wie.schritt_grenze = uint64_t(1) << 22;
                        return osra_ausfuehren(p, wie);
                    },
                    f.programm, ToolInput::none(), datei,
                    [&](Parameter& p) {
                        if (zufuhr) p.ein = zufuhr->lesen();
                        if (datei)
                            p.aus = std::fopen("/dev/full", "wb");
                        else
                            p.aus_stream = &kaputt;
                    });
                if (zufuhr) {
                    EXPECT_LT(zufuhr->gesendet, Zufuhr::GRENZE / 4) << f.name;
                }
            }
            SCOPED_TRACE(std::string(f.name) + (datei ? ", /dev/full" : ", failing stream"));
            EXPECT_EQ(r[1].status, 1);
            EXPECT_EQ(r[1].protokoll, "src/osra374 Schreibfehler Ausgabe\n" + f.kette);
            EXPECT_EQ(r[0].protokoll, r[1].protokoll);
            EXPECT_EQ(r[0].ausgabe, r[1].ausgabe);
            EXPECT_EQ(r[0].status, r[1].status);
        }
    }
}

// RECSORT and the line copy also run on typed input and temporary output.
TEST(EinAusgabeFehler, KaputteStroeme) {
    struct Fall {
        const char* name;
        ToolEntry entry;
        const char* steuer;
        bool ein_kaputt;
        std::string protokoll;
    };
    const std::vector<Fall> faelle = {
        {"RECSORT ein", recsort, "", true, "src\\sort188 Lesefehler Eingabe\n"},
        {"RECSORT aus", recsort, "", false, "src\\sort189 Schreibfehler Ausgabe\n"},
        {"zeilen ein", zeilen_kopieren, "", true, "src\\zeilen40 Lesefehler Eingabe\n"},
        {"zeilen aus", zeilen_kopieren, "", false, "src\\zeilen42 Schreibfehler Ausgabe\n"},
        {"RECCON aus", reccon, "a=b;", false, "src\\convert118 Schreibfehler Ausgabe\n"},
        {"MUSCON aus", muscon, "a=b;", false, "src\\convert160 Schreibfehler Ausgabe\n"},
        {"Ostrivo ein", ostrivo, "$ = &;", true, "src/osra352 Lesefehler Eingabe\n"},
        {"Ostrivo aus", ostrivo, "$ = &;", false, "src/osra374 Schreibfehler Ausgabe\n"},
    };
    for (const Fall& f : faelle) {
        KaputtBuf buf;
        std::istream ein(&buf);
        std::ostream aus(&buf);
        ToolInput eingabe = f.ein_kaputt ? ToolInput::typed("b\na\n") : ToolInput::file("b\na\n");
        ToolResult r = run_tool(f.entry, f.steuer, eingabe, false, [&](Parameter& p) {
            if (f.ein_kaputt)
                p.ein_stream = &ein;
            else
                p.aus_stream = &aus;
        });
        EXPECT_EQ(r.status, 1) << f.name;
        EXPECT_EQ(r.protokoll, f.protokoll) << f.name;
    }
}

// The key table is an output of its own: a full disk there fails the run.
TEST(EinAusgabeFehler, VolleSchluesseldatei) {
    ToolResult r = run_tool(recsort, "sk=/dev/full;s=1,l=4", ToolInput::file("b\na\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.protokoll, "src\\sort190 Schreibfehler Schluesseldatei\n");
    r = run_tool(titsort, "kat=3000,s=6,l=4", ToolInput::file(TEXT));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.protokoll, "src\\sort300 Schreibfehler Schluesseldatei\n");
    EXPECT_EQ(r.ausgabe, "3000 a\n\n3000 b\n4000 x\n\n");
    Sort::reset_prozess_werte();
}

// The shared readers say 2 for a read error, 1 for the end.
TEST(EinAusgabeFehler, LeserUnterscheidenFehlerVomEnde) {
    std::string zeile;
    FILE* f = unlesbare_datei();
    EXPECT_EQ(Quelle(f).zeile(zeile), Quelle::FEHLER);
    EXPECT_EQ(zeile, "");
    RecordReader rr;
    rr.fp = f;
    EXPECT_EQ(rr.read(), 2);
    EXPECT_EQ(rr.pos, 0);
    EXPECT_EQ(Quelle(f).ganz(), 2);
    std::fclose(f);

    f = std::tmpfile();
    EXPECT_EQ(Quelle(f).zeile(zeile), Quelle::ENDE);
    rr.fp = f;
    EXPECT_EQ(rr.read(), 1);
    std::fclose(f);
}

// A stream that cannot be mapped is read whole, past its first allocation.
TEST(EinAusgabeFehler, UngemappteEingabeGanzGelesen) {
    for (size_t groesse : {size_t(1), size_t(1) << 16, size_t(150001)}) {
        std::string bytes(groesse, 'x');
        for (size_t i = 0; i < groesse; i += 7) bytes[i] = static_cast<char>(i);
        FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
        ASSERT_NE(f, nullptr);
        Quelle m(f);
        ASSERT_EQ(m.ganz(), 0) << groesse;
        EXPECT_EQ(std::string(m.ganz_daten(), static_cast<size_t>(m.ganz_groesse())), bytes)
            << groesse;
        std::fclose(f);
    }
}

TEST(EinAusgabeFehler, ZiffernSaettigen) {
    struct Fall {
        const char* text;
        int64_t grenze, wert;
        size_t gelesen;
    };
    const Fall faelle[] = {
        {"", 100, 0, 0},
        {"x1", 100, 0, 0},
        {"42;", 100, 42, 2},
        {"2147483648", INT32_MAX, INT32_MAX, 10},
        {"99999999999999999999", INT64_MAX, INT64_MAX, 20},
        {"9223372036854775807", INT64_MAX, INT64_MAX, 19},
    };
    for (const Fall& f : faelle) {
        const char* c = f.text;
        EXPECT_EQ(ziffern_lesen(c, f.grenze), f.wert) << f.text;
        EXPECT_EQ(static_cast<size_t>(c - f.text), f.gelesen) << f.text;
    }
}

// Sort's field numbers and the record editor's identifiers read numbers as
// atoi does, but a long digit run must saturate, never overflow.
TEST(EinAusgabeFehler, AtoiSaettigt) {
    struct Fall {
        const char* text;
        int32_t wert;
    };
    const Fall faelle[] = {
        {"", 0},
        {"  \t42x", 42},
        {"+7", 7},
        {"-13", -13},
        {"- 5", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999999999999", INT32_MIN},
    };
    for (const Fall& f : faelle) EXPECT_EQ(zahl_atoi(f.text), f.wert) << f.text;
}

} // namespace
