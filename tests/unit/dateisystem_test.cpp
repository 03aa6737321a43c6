// Opening and replacing files: close-on-exec, no wait for a FIFO's peer, a
// regular file asked for where one is needed, and new content that keeps
// the target's links, other names, mode and owner, or refuses the target;
// a failed write in place puts the old bytes back, and another program's
// change during a save is refused and left as it was.
#include "deskriptoren.h"
#include "platform/dateistand.h"
#include "platform/dateisystem.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The suite's own temporary directory, open to all as the system's is
// (01777): the inherited files it lists are the suite's alone, and an
// unprivileged child can make its unnamed temporaries there whatever
// TMPDIR the suite was started with.
class EigenesTmp : public ::testing::Environment {
public:
    void SetUp() override {
        std::string vorlage = (fs::temp_directory_path() / "vumo-tmp-XXXXXX").string();
        ASSERT_NE(mkdtemp(vorlage.data()), nullptr);
        ASSERT_EQ(chmod(vorlage.c_str(), 01777), 0);
        if (const char* t = std::getenv("TMPDIR")) alt = t, hatte = true;
        dir = vorlage;
        setenv("TMPDIR", dir.c_str(), 1);
    }
    void TearDown() override {
        if (hatte)
            setenv("TMPDIR", alt.c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

private:
    std::string dir, alt;
    bool hatte = false;
};
const auto* const eigenes_tmp = ::testing::AddGlobalTestEnvironment(new EigenesTmp);

struct stat status_von(const std::string& pfad) {
    struct stat st {};
    lstat(pfad.c_str(), &st);
    return st;
}

bool schliesst_bei_exec(std::FILE* f) {
    return (fcntl(fileno(f), F_GETFD) & FD_CLOEXEC) != 0;
}

bool blockiert(std::FILE* f) {
    return (fcntl(fileno(f), F_GETFL) & O_NONBLOCK) == 0;
}

TEST(Oeffnen, DateienSchliessenBeiExecUndLesenBlockierend) {
    TempDir d;
    const std::string datei = d.file("a.txt", "abc");
    std::FILE* l = zum_lesen_oeffnen(datei, true);
    ASSERT_NE(l, nullptr);
    std::FILE* s = zum_schreiben_oeffnen(d.path() + "/b.txt");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(schliesst_bei_exec(l) && schliesst_bei_exec(s));
    EXPECT_TRUE(blockiert(l) && blockiert(s));
    EXPECT_EQ(vererbte_dateien(d.path()), std::vector<std::string>{});
    char buf[8];
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, l), 3u);
    std::fclose(l);
    std::fclose(s);
    EXPECT_EQ(zum_lesen_oeffnen(d.path() + "/fehlt", false), nullptr);
    EXPECT_EQ(zum_lesen_oeffnen(d.path(), true), nullptr);
    EXPECT_EQ(zum_schreiben_oeffnen(d.path()), nullptr);
}

// Without a peer a FIFO would hold the caller in open until one comes.
TEST(Oeffnen, FifoOhneGegenstelleWartetNicht) {
    TempDir d;
    const std::string fifo = d.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::FILE* strom = nullptr;
    std::FILE* regulaer = nullptr;
    std::FILE* schreiber = nullptr;
    EXPECT_TRUE(ohne_warten(fifo, [&] {
        schreiber = zum_schreiben_oeffnen(fifo);
        regulaer = zum_lesen_oeffnen(fifo, true);
        strom = zum_lesen_oeffnen(fifo, false);
    }));
    ASSERT_NE(strom, nullptr);
    EXPECT_EQ(regulaer, nullptr);
    ASSERT_EQ(schreiber, nullptr); // no reader
    char c;
    EXPECT_EQ(std::fread(&c, 1, 1, strom), 0u); // no writer: the end
    EXPECT_FALSE(std::ferror(strom));
    // With the FIFO open for reading, a writer opens and its bytes come through.
    schreiber = zum_schreiben_oeffnen(fifo);
    ASSERT_NE(schreiber, nullptr);
    EXPECT_EQ(std::fputs("x", schreiber), 1);
    EXPECT_EQ(std::fflush(schreiber), 0);
    std::clearerr(strom);
    EXPECT_EQ(std::fread(&c, 1, 1, strom), 1u);
    EXPECT_EQ(c, 'x');
    std::fclose(schreiber);
    std::fclose(strom);
}

// The content is out, the temporary gone: only the names the test made stay.
size_t eintraege(const std::string& dir) {
    size_t n = 0;
    Verzeichnisliste l;
    std::string name;
    if (!l.oeffnen(dir)) return 0;
    while (l.naechster(name)) n += name != "." && name != "..";
    return n;
}

Ersatzdatei::Ergebnis ersetzen(const std::string& ziel, const std::string& inhalt) {
    Ersatzdatei e;
    if (!e.oeffnen(ziel)) return Ersatzdatei::NICHT_UMBENANNT;
    EXPECT_EQ(vererbte_dateien(std::filesystem::temp_directory_path()), std::vector<std::string>{});
    std::fwrite(inhalt.data(), 1, inhalt.size(), e.datei());
    return e.uebernehmen(true);
}

TEST(Ersatzdatei, FolgtLinksUndHaeltHarteLinks) {
    TempDir d;
    const std::string p = d.path() + "/";
    d.file("ziel", "alt");
    ASSERT_EQ(symlink("ziel", (p + "link1").c_str()), 0);
    ASSERT_EQ(mkdir((p + "unter").c_str(), 0700), 0);
    ASSERT_EQ(symlink("../link1", (p + "unter/link2").c_str()), 0); // relative, two steps
    ASSERT_EQ(ersetzen(p + "unter/link2", "neu"), Ersatzdatei::UEBERNOMMEN);
    EXPECT_TRUE(S_ISLNK(status_von(p + "link1").st_mode));
    EXPECT_TRUE(S_ISLNK(status_von(p + "unter/link2").st_mode));
    EXPECT_EQ(TempDir::read(p + "ziel"), "neu");

    // A link to nothing yet: the file it names is made.
    ASSERT_EQ(symlink("spaeter", (p + "offen").c_str()), 0);
    ASSERT_EQ(ersetzen(p + "offen", "da"), Ersatzdatei::UEBERNOMMEN);
    EXPECT_EQ(TempDir::read(p + "spaeter"), "da");
    EXPECT_TRUE(S_ISLNK(status_von(p + "offen").st_mode));

    ASSERT_EQ(link((p + "ziel").c_str(), (p + "zweit").c_str()), 0);
    const ino_t inode = status_von(p + "ziel").st_ino;
    ASSERT_EQ(ersetzen(p + "zweit", "beide"), Ersatzdatei::UEBERNOMMEN);
    EXPECT_EQ(TempDir::read(p + "ziel"), "beide");
    EXPECT_EQ(status_von(p + "zweit").st_ino, inode);

    Ersatzdatei e;
    ASSERT_EQ(symlink("schleife", (p + "schleife").c_str()), 0);
    EXPECT_FALSE(e.oeffnen(p + "schleife"));
    EXPECT_EQ(eintraege(d.path()), 7u);
}

TEST(Ersatzdatei, LangerNameWirdAnOrtGeschrieben) {
    TempDir d;
    const std::string lang = d.path() + "/" + std::string(250, 'n');
    ASSERT_EQ(ersetzen(lang, "erst"), Ersatzdatei::UEBERNOMMEN); // made in place
    EXPECT_EQ(TempDir::read(lang), "erst");
    ASSERT_EQ(chmod(lang.c_str(), 0640), 0);
    ASSERT_EQ(ersetzen(lang, "dann"), Ersatzdatei::UEBERNOMMEN);
    EXPECT_EQ(TempDir::read(lang), "dann");
    EXPECT_EQ(status_von(lang).st_mode & 07777, 0640u);
    EXPECT_EQ(eintraege(d.path()), 1u);
}

TEST(Ersatzdatei, ModusBleibt) {
    TempDir d;
    const std::string ziel = d.file("ziel", "alt");
    ASSERT_EQ(chmod(ziel.c_str(), 0751), 0);
    ASSERT_EQ(ersetzen(ziel, "neu"), Ersatzdatei::UEBERNOMMEN);
    EXPECT_EQ(status_von(ziel).st_mode & 07777, 0751u);
    EXPECT_EQ(TempDir::read(ziel), "neu");
}

TEST(Ersatzdatei, BesitzerBleibt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a file to another owner";
    TempDir d;
    const std::string ziel = d.file("ziel", "alt");
    ASSERT_EQ(chown(ziel.c_str(), 4321, 4322), 0);
    const ino_t inode = status_von(ziel).st_ino;
    ASSERT_EQ(ersetzen(ziel, "neu"), Ersatzdatei::UEBERNOMMEN);
    const struct stat st = status_von(ziel);
    EXPECT_NE(st.st_ino, inode); // root may give the new file away: renamed
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
}

// The system follows 40 links in a row: so does the writer, and no more.
TEST(Ersatzdatei, KetteVonVierzigLinks) {
    TempDir d;
    const std::string p = d.path() + "/";
    d.file("l0", "alt");
    for (int i = 1; i <= 41; ++i)
        ASSERT_EQ(
            symlink(("l" + std::to_string(i - 1)).c_str(), (p + "l" + std::to_string(i)).c_str()),
            0);
    std::FILE* system = std::fopen((p + "l40").c_str(), "rbe");
    ASSERT_NE(system, nullptr);
    std::fclose(system);
    EXPECT_EQ(std::fopen((p + "l41").c_str(), "rbe"), nullptr);
    EXPECT_EQ(ersetzen(p + "l40", "neu"), Ersatzdatei::UEBERNOMMEN);
    EXPECT_EQ(TempDir::read(p + "l0"), "neu");
    EXPECT_EQ(ersetzen(p + "l41", "nie"), Ersatzdatei::NICHT_UMBENANNT); // refused by oeffnen
    EXPECT_EQ(TempDir::read(p + "l0"), "neu");
}

// Giving the new file its owner clears its set-id bits: the mode comes after.
TEST(Ersatzdatei, SetIdBitsBleibenMitDemBesitzer) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a file to another owner";
    TempDir d;
    const std::string ziel = d.file("ziel", "alt");
    ASSERT_EQ(chown(ziel.c_str(), 4321, 4321), 0);
    ASSERT_EQ(chmod(ziel.c_str(), 04755), 0);
    ASSERT_EQ(ersetzen(ziel, "neu"), Ersatzdatei::UEBERNOMMEN);
    EXPECT_EQ(status_von(ziel).st_mode & 07777, 04755u);
}

TEST(Ersatzdatei, NichtRegulaeresZielBleibt) {
    TempDir d;
    const std::string fifo = d.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> ziele = {fifo, d.path()};
    if (geteuid() == 0) {
        const std::string knoten = d.path() + "/null";
        ASSERT_EQ(mknod(knoten.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        ziele.push_back(knoten);
    }
    for (const std::string& z : ziele) {
        const mode_t art = status_von(z).st_mode & S_IFMT;
        Ersatzdatei e;
        EXPECT_TRUE(ohne_warten(fifo, [&] { EXPECT_FALSE(e.oeffnen(z)) << z; }));
        EXPECT_FALSE(e.fehler().empty());
        EXPECT_EQ(status_von(z).st_mode & S_IFMT, art) << z;
    }
    EXPECT_EQ(eintraege(d.path()), ziele.size() - 1);
}

TEST(Ersatzdatei, FehlschlagHaeltDasAlteWoEinTemporaeresGing) {
    TempDir d;
    const std::string ziel = d.file("ziel", "alt");
    const std::string gross(100, 'x');
    {
        Dateigrenze g(20);
        EXPECT_EQ(ersetzen(ziel, gross), Ersatzdatei::NICHT_GESCHRIEBEN);
    }
    EXPECT_EQ(TempDir::read(ziel), "alt");
    EXPECT_EQ(eintraege(d.path()), 1u);

    // In place a new file that could not be written whole is not left behind.
    const std::string lang = d.path() + "/" + std::string(250, 'n');
    {
        Dateigrenze g(20);
        EXPECT_EQ(ersetzen(lang, gross), Ersatzdatei::NICHT_GESCHRIEBEN);
    }
    EXPECT_EQ(eintraege(d.path()), 1u);

    Ersatzdatei e;
    EXPECT_FALSE(e.oeffnen(""));
    EXPECT_FALSE(e.oeffnen(d.path() + "/fehlt/ziel"));
    EXPECT_FALSE(e.fehler().empty());
}

// --- a failed write keeps the old file whole, for every kind of target

const uid_t niemand = 65534;

// The user a case runs as: as root one that has given root up, so that the
// directory and owner checks a user meets are met; else the user himself.
uid_t benutzer() {
    return geteuid() == 0 ? niemand : geteuid();
}

// Runs schritt in a child as benutzer() and gives its exit code; 77 when
// that user cannot reach dir.
int im_kind(const std::string& dir, const std::function<int()>& schritt) {
    const pid_t kind = fork();
    if (kind < 0) return -1;
    if (kind == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        // A member of the group of the other owner's files, as the system
        // keeps a setgid bit only through a write by one.
        const gid_t gruppe = 4322;
        if (geteuid() == 0 &&
            (setgroups(1, &gruppe) != 0 || setgid(niemand) != 0 || setuid(niemand) != 0))
            _exit(76);
        if (access(dir.c_str(), X_OK) != 0) _exit(77);
        _exit(schritt());
    }
    int status = 0;
    if (waitpid(kind, &status, 0) != kind || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

enum Stelle { KEINE, RESERVIERUNG, ERSTER_BLOCK, MITTLERER_BLOCK, LETZTER_BLOCK };
const char* const stellen_namen[] = {"keine", "reservierung", "erster block", "mittlerer block",
                                     "letzter block"};

// How a target is made in dir; the names that must show its content.
struct Zielart {
    const char* name;
    bool nur_root; // needs root to give a file to another owner
    bool an_ort;   // written in place, not renamed
    bool abgewiesen;
    std::function<std::vector<std::string>(const std::string& dir, const std::string& alt)> anlegen;
};

std::string angelegt(const std::string& pfad, const std::string& inhalt, mode_t modus, uid_t uid,
                     gid_t gid) {
    std::FILE* f = std::fopen(pfad.c_str(), "wbe");
    if (f) {
        std::fwrite(inhalt.data(), 1, inhalt.size(), f);
        std::fclose(f);
    }
    if (geteuid() == 0) {
        EXPECT_EQ(chown(pfad.c_str(), uid, gid), 0);
    }
    EXPECT_EQ(chmod(pfad.c_str(), modus), 0);
    return pfad;
}

void mit_dir(const std::string& dir, mode_t modus, uid_t uid) {
    EXPECT_EQ(mkdir(dir.c_str(), 0700), 0);
    if (geteuid() == 0) {
        EXPECT_EQ(chown(dir.c_str(), uid, uid), 0);
    }
    EXPECT_EQ(chmod(dir.c_str(), modus), 0);
}

const std::vector<Zielart>& zielarten() {
    static const std::vector<Zielart> arten = {
        {"schlicht", false, false, false,
         [](const std::string& d, const std::string& alt) {
             mit_dir(d, 0755, benutzer());
             return std::vector<std::string>{angelegt(d + "/z", alt, 0640, benutzer(), benutzer())};
         }},
        {"hart verlinkt", false, true, false,
         [](const std::string& d, const std::string& alt) {
             mit_dir(d, 0755, benutzer());
             const std::string z = angelegt(d + "/z", alt, 0640, benutzer(), benutzer());
             EXPECT_EQ(link(z.c_str(), (d + "/zweit").c_str()), 0);
             return std::vector<std::string>{z, d + "/zweit"};
         }},
        {"langer name", false, true, false,
         [](const std::string& d, const std::string& alt) {
             mit_dir(d, 0755, benutzer());
             return std::vector<std::string>{
                 angelegt(d + "/" + std::string(250, 'n'), alt, 0640, benutzer(), benutzer())};
         }},
        {"verzeichnis ohne schreibrecht", false, true, false,
         [](const std::string& d, const std::string& alt) {
             mit_dir(d, 0755, benutzer());
             const std::string z = angelegt(d + "/z", alt, 0640, benutzer(), benutzer());
             EXPECT_EQ(chmod(d.c_str(), 0555), 0);
             return std::vector<std::string>{z};
         }},
        {"eigene schreibgeschuetzte", false, false, true,
         [](const std::string& d, const std::string& alt) {
             mit_dir(d, 0755, benutzer());
             return std::vector<std::string>{angelegt(d + "/z", alt, 0444, benutzer(), benutzer())};
         }},
        {"fremde mit setgid", true, true, false,
         [](const std::string& d, const std::string& alt) {
             mit_dir(d, 0777, 0);
             return std::vector<std::string>{angelegt(d + "/z", alt, 02666, 4321, 4322)};
         }},
        {"fremde im sticky verzeichnis", true, true, false,
         [](const std::string& d, const std::string& alt) {
             mit_dir(d, 01777, 0);
             return std::vector<std::string>{angelegt(d + "/z", alt, 0666, 4321, 4322)};
         }},
    };
    return arten;
}

// One target kind at one failure point, written by benutzer() in a child:
// in place the seam fails the reservation or a block, a renamed temporary
// meets a file size limit at that point. Old content and length, mode,
// owner and inode must be what they were after any failure; after none the
// new content is on every name.
void fall_pruefen(const Zielart& art, Stelle stelle, const std::string& basis, int nr) {
    SCOPED_TRACE(std::string(art.name) + " / " + stellen_namen[stelle]);
    const std::string alt(30000, 'a');
    std::string neu(3 * an_ort_block - 100, 'n');
    neu.front() = neu.back() = 'N';
    const std::string dir = basis + "/f" + std::to_string(nr);
    const std::vector<std::string> namen = art.anlegen(dir, alt);
    ASSERT_FALSE(namen.empty());
    const struct stat vorher = status_von(namen[0]);
    const int ergebnis = im_kind(dir, [&] {
        if (stelle != KEINE && art.an_ort) {
            if (stelle == RESERVIERUNG)
                schreibnaht_setzen({{"fallocate ziel", 1, ENOSPC}});
            else
                schreibnaht_setzen({{"pwrite ziel", uint64_t(stelle - RESERVIERUNG)}});
        } else if (stelle != KEINE) {
            const rlim_t byte[] = {0, 0, 10, an_ort_block + 10, 2 * an_ort_block + 10};
            struct rlimit g = {byte[stelle], byte[stelle]};
            setrlimit(RLIMIT_FSIZE, &g);
        }
        Ersatzdatei e;
        if (!e.oeffnen(namen[0])) return 10;
        std::fwrite(neu.data(), 1, neu.size(), e.datei());
        return int(e.uebernehmen(true));
    });
    if (ergebnis == 77) {
        chmod(dir.c_str(), 0700);
        GTEST_SKIP() << "an unprivileged user cannot reach " << dir;
    }
    const int erwartet = art.abgewiesen    ? 10
                         : stelle == KEINE ? int(Ersatzdatei::UEBERNOMMEN)
                                           : int(Ersatzdatei::NICHT_GESCHRIEBEN);
    EXPECT_EQ(ergebnis, erwartet);
    const bool neu_da = erwartet == int(Ersatzdatei::UEBERNOMMEN);
    for (const std::string& n : namen) EXPECT_TRUE(TempDir::read(n) == (neu_da ? neu : alt)) << n;
    const struct stat nachher = status_von(namen[0]);
    EXPECT_EQ(nachher.st_mode, vorher.st_mode);
    EXPECT_EQ(nachher.st_uid, vorher.st_uid);
    EXPECT_EQ(nachher.st_gid, vorher.st_gid);
    EXPECT_EQ(nachher.st_ino == vorher.st_ino, art.an_ort || !neu_da);
    EXPECT_EQ(eintraege(dir), namen.size()); // no temporary left behind
    chmod(dir.c_str(), 0700);
}

void arten_pruefen(bool nur_root) {
    TempDir d;
    ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);
    int nr = 0;
    for (const Zielart& art : zielarten())
        if (art.nur_root == nur_root)
            for (Stelle s : {KEINE, RESERVIERUNG, ERSTER_BLOCK, MITTLERER_BLOCK, LETZTER_BLOCK}) {
                fall_pruefen(art, s, d.path(), nr++);
                if (::testing::Test::IsSkipped()) return;
            }
}

TEST(Ersatzdatei, FehlschlagHaeltDasAlte) {
    arten_pruefen(false);
}

TEST(Ersatzdatei, FehlschlagHaeltDasAlteEinerFremdenDatei) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another owner";
    arten_pruefen(true);
}

// Where the file system cannot reserve, the copy of the old bytes alone
// must do; without it too, nothing is touched.
TEST(Ersatzdatei, OhneReservierungHaeltDieKopie) {
    TempDir d;
    const std::string alt(100000, 'a');
    const std::string z = d.file("z", alt);
    ASSERT_EQ(link(z.c_str(), (d.path() + "/zweit").c_str()), 0);
    const std::string neu(3 * an_ort_block, 'n');
    struct Fall {
        bool ohne_sicherung;
        uint64_t block;
        Ersatzdatei::Ergebnis ergebnis;
        bool neu_da;
    };
    for (const Fall& f : {Fall{false, 2, Ersatzdatei::NICHT_GESCHRIEBEN, false},
                          Fall{false, 0, Ersatzdatei::UEBERNOMMEN, true},
                          Fall{true, 0, Ersatzdatei::NICHT_GESCHRIEBEN, false}}) {
        std::FILE* w = std::fopen(z.c_str(), "wbe");
        ASSERT_NE(w, nullptr);
        std::fputs(alt.c_str(), w);
        std::fclose(w);
        std::vector<Schreibnaht> n = {{"fallocate ziel", 1, EOPNOTSUPP}};
        if (f.ohne_sicherung) // at both places
            n.insert(n.end(), {{"mkostemp kopie", 1, ENOSPC}, {"mkostemp kopie", 2, ENOSPC}});
        if (f.block) n.push_back({"pwrite ziel", f.block});
        schreibnaht_setzen(n);
        EXPECT_EQ(ersetzen(z, neu), f.ergebnis);
        schreibnaht_setzen();
        EXPECT_TRUE(TempDir::read(d.path() + "/zweit") == (f.neu_da ? neu : alt));
    }
}

// A file system that is really full: a 30 KB hard-linked file saved with
// 70 KB on a 64 KiB tmpfs keeps its 30 KB on both names.
TEST(Ersatzdatei, VollesDateisystem) {
    TempDir d;
    const std::string mnt = d.path() + "/m";
    ASSERT_EQ(mkdir(mnt.c_str(), 0700), 0);
    const std::string alt(30000, 'a');
    const pid_t kind = fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
            _exit(77);
        const std::string z = mnt + "/z", zweit = mnt + "/zweit";
        std::FILE* w = std::fopen(z.c_str(), "wbe");
        if (!w || std::fwrite(alt.data(), 1, alt.size(), w) != alt.size() || std::fclose(w) != 0 ||
            link(z.c_str(), zweit.c_str()) != 0)
            _exit(2);
        Ersatzdatei e;
        if (!e.oeffnen(z)) _exit(3);
        const std::string neu(70000, 'n');
        std::fwrite(neu.data(), 1, neu.size(), e.datei());
        if (e.uebernehmen(true) != Ersatzdatei::NICHT_GESCHRIEBEN) _exit(4);
        _exit(TempDir::read(z) == alt && TempDir::read(zweit) == alt ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace

namespace {

// What a child reports back through a pipe: empty when all held, "skip"
// when the child could not make its setting (exit 77).
std::string bericht_im_kind(const std::function<std::string()>& schritt) {
    int rohr[2];
    if (pipe(rohr) != 0) return "pipe";
    const pid_t kind = fork();
    if (kind < 0) return "fork";
    if (kind == 0) {
        close(rohr[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const std::string b = schritt();
        if (b == "skip") _exit(77);
        if (write(rohr[1], b.data(), b.size()) != ssize_t(b.size())) _exit(2);
        _exit(0);
    }
    close(rohr[1]);
    std::string b;
    char puffer[512];
    for (ssize_t n; (n = read(rohr[0], puffer, sizeof puffer)) > 0;) b.append(puffer, size_t(n));
    close(rohr[0]);
    int status = 0;
    if (waitpid(kind, &status, 0) != kind || !WIFEXITED(status)) return "child died";
    if (WEXITSTATUS(status) == 77) return "skip";
    return WEXITSTATUS(status) == 0 ? b : "exit " + std::to_string(WEXITSTATUS(status));
}

bool tmpfs_einhaengen(const std::string& ort, const char* groesse) {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", ort.c_str(), "tmpfs", 0, groesse) == 0;
}

} // namespace

// A hard-linked file, written in place, under each way an in-place save
// can fail, and one where only the temporary directory is full: the
// outcome, the cause the message names, both names holding the old bytes
// or the new ones, no copy or temporary left anywhere, a refused file with
// the blocks it had, and no word of bytes not put back where none had
// changed.
TEST(Ersatzdatei, AnOrtFehlschlaegeNennenDieUrsache) {
    enum Ort { NORMAL, TMP_VOLL, ZIEL_VOLL };
    struct Fall {
        const char* name;
        Ort ort;
        size_t alt_n, neu_n;
        rlim_t grenze; // RLIMIT_FSIZE, 0: none
        mode_t modus;
        std::vector<Schreibnaht> naht;
        bool geschrieben; // else NICHT_GESCHRIEBEN
        int ursache;
    };
    const std::vector<Schreibnaht> reservierung = {{"fallocate ziel", 1, ENOSPC}},
                                   kuerzen = {{"ftruncate ziel", 1, EIO}};
    const Fall faelle[] = {
        {"voller temporaerer ordner", TMP_VOLL, 30000, 200000, 0, 0640, {}, true, 0},
        {"volles ziel", ZIEL_VOLL, 30000, 70000, 0, 0640, {}, false, ENOSPC},
        {"dateigrenze unter der alten groesse", NORMAL, 30000, 5000, 10000, 0640, {}, false, EFBIG},
        {"nur schreibbar", NORMAL, 30000, 5000, 0, 0200, {}, false, EACCES},
        // The room reserved for 8 MiB went with the refusal, else a small
        // disk no longer takes the next file.
        {"nur schreibbar, waechst", NORMAL, 1 << 20, 8 << 20, 0, 0200, {}, false, EACCES},
        {"reservierung scheitert", NORMAL, 30000, 70000, 0, 0640, reservierung, false, ENOSPC},
        {"kuerzen scheitert", NORMAL, 100000, 10000, 0, 0640, kuerzen, false, EIO},
    };
    TempDir d;
    ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);
    int nr = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string dir = d.path() + "/f" + std::to_string(nr);
        const std::string tmp = d.path() + "/t" + std::to_string(nr++);
        mit_dir(dir, 0755, benutzer());
        mit_dir(tmp, 01777, 0);
        const std::string b = bericht_im_kind([&]() -> std::string {
            if (f.ort == TMP_VOLL && !tmpfs_einhaengen(tmp, "size=64k,mode=1777")) return "skip";
            if (f.ort == ZIEL_VOLL && !tmpfs_einhaengen(dir, "size=64k,mode=0777")) return "skip";
            setenv("TMPDIR", tmp.c_str(), 1);
            const std::string alt(f.alt_n, 'a'), neu(f.neu_n, 'n');
            const std::string z = angelegt(dir + "/z", alt, f.modus, benutzer(), benutzer());
            if (link(z.c_str(), (dir + "/zweit").c_str()) != 0) return "link";
            const size_t eintraege_vorher = eintraege(dir);
            const blkcnt_t bloecke = status_von(z).st_blocks;
            if (geteuid() == 0 && (setgid(niemand) != 0 || setuid(niemand) != 0)) return "setuid";
            if (f.grenze) {
                struct rlimit g = {f.grenze, f.grenze};
                setrlimit(RLIMIT_FSIZE, &g);
            }
            schreibnaht_setzen(f.naht);
            Ersatzdatei e;
            if (!e.oeffnen(z)) return "oeffnen: " + e.fehler();
            std::fwrite(neu.data(), 1, neu.size(), e.datei());
            const Ersatzdatei::Ergebnis erg = e.uebernehmen(true);
            schreibnaht_setzen();
            struct rlimit frei = {RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &frei);
            std::string fehler;
            if ((erg == Ersatzdatei::UEBERNOMMEN) != f.geschrieben)
                fehler += "ergebnis " + std::to_string(erg) + " (" + e.fehler() + "); ";
            if (f.ursache && e.fehler().find(std::strerror(f.ursache)) == std::string::npos)
                fehler += "ursache: " + e.fehler() + "; ";
            if (e.fehler().find("nicht wiederhergestellt") != std::string::npos)
                fehler += "meldung: " + e.fehler() + "; ";
            if (!f.geschrieben && status_von(z).st_blocks != bloecke)
                fehler += "belegung " + std::to_string(status_von(z).st_blocks) + " statt " +
                          std::to_string(bloecke) + "; ";
            chmod(z.c_str(), 0600);
            const std::string& soll = f.geschrieben ? neu : alt;
            if (TempDir::read(z) != soll || TempDir::read(dir + "/zweit") != soll)
                fehler += "inhalt; ";
            if (eintraege(dir) != eintraege_vorher || eintraege(tmp) != 0) fehler += "reste; ";
            return fehler;
        });
        if (b == "skip") {
            std::cout << "[ skipped  ] " << f.name << ": no tmpfs can be mounted here\n";
            continue;
        }
        EXPECT_EQ(b, "");
        chmod(dir.c_str(), 0700);
    }
}

// A save hit by a signal at a block of its in-place write, in a child as
// every program of ours runs (signale_einrichten): SIGTERM, SIGHUP and
// SIGINT wait until the file is whole, then end the child; SIGKILL ends it
// at once, and leaves the old file, the new one, or the named copy of the
// old bytes beside it. A save by rename that meets SIGTERM ends whole and
// leaves no temporary.
TEST(Ersatzdatei, SignalMittenImSpeichern) {
    const std::string alt(4 * an_ort_block, 'a');
    std::string neu(5 * an_ort_block + 17, 'n');
    neu.back() = 'N';
    int nr = 0;
    TempDir d;
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGKILL})
        for (uint64_t block : {1, 3, 6}) {
            SCOPED_TRACE(std::string(strsignal(sig)) + " at block " + std::to_string(block));
            const std::string dir = d.path() + "/s" + std::to_string(nr++);
            ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
            const std::string z = d.file("s" + std::to_string(nr - 1) + "/z", alt);
            ASSERT_EQ(link(z.c_str(), (dir + "/zweit").c_str()), 0);
            const pid_t kind = fork();
            ASSERT_GE(kind, 0);
            if (kind == 0) {
                signale_einrichten();
                schreibnaht_setzen({{"pwrite ziel", block, 0, sig}});
                Ersatzdatei e;
                if (!e.oeffnen(z)) _exit(3);
                std::fwrite(neu.data(), 1, neu.size(), e.datei());
                e.uebernehmen(true);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(kind, &status, 0), kind);
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), sig);
            const std::string jetzt = TempDir::read(z);
            EXPECT_TRUE(TempDir::read(dir + "/zweit") == jetzt);
            std::vector<std::string> kopien;
            Verzeichnisliste l;
            ASSERT_TRUE(l.oeffnen(dir));
            for (std::string name; l.naechster(name);)
                if (name.rfind(".z.alter-inhalt-", 0) == 0) kopien.push_back(dir + "/" + name);
            if (sig != SIGKILL) {
                EXPECT_TRUE(jetzt == neu);
                EXPECT_EQ(eintraege(dir), 2u);
            } else if (jetzt != alt && jetzt != neu) {
                ASSERT_EQ(kopien.size(), 1u);
                EXPECT_TRUE(TempDir::read(kopien[0]) == alt);
            }
        }

    const std::string z = d.file("umbenannt", alt);
    const pid_t kind = fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        signale_einrichten();
        Ersatzdatei e;
        if (!e.oeffnen(z)) _exit(3);
        std::fwrite(neu.data(), 1, neu.size() / 2, e.datei());
        raise(SIGTERM);
        std::fwrite(neu.data() + neu.size() / 2, 1, neu.size() - neu.size() / 2, e.datei());
        e.uebernehmen(true);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(TempDir::read(z) == neu);
    EXPECT_EQ(eintraege(d.path()), size_t(nr) + 1); // the case directories and this file
}

namespace {

// A save's target as a test makes it in dir: the name saved to first, then
// its other names; old bytes, or none for a file the save makes.
struct Speicherfall {
    const char* name;
    std::optional<std::string> alt;
    std::string neu;
    bool verlinkt; // a second hard link: written in place
    bool lochig;   // with a hole in the middle, which a failed save fills
    bool lang;     // a name too long for a temporary beside it
};

std::vector<Speicherfall> speicherfaelle() {
    const std::string alt(100000, 'a');
    std::string neu(200000, 'n');
    neu.back() = 'N';
    return {
        {"umbenannt", alt, neu, false, false, false},
        {"neu umbenannt", std::nullopt, neu, false, false, false},
        {"an ort, waechst", alt, neu, true, false, false},
        {"an ort, schrumpft", alt, "kurz", true, false, false},
        {"an ort, mit loch", alt, neu, true, true, false},
        {"an ort neu angelegt", std::nullopt, neu, false, false, true},
    };
}

std::vector<std::string> anlegen(const Speicherfall& f, const std::string& dir) {
    EXPECT_EQ(mkdir(dir.c_str(), 0755), 0);
    const std::string z = dir + "/" + (f.lang ? std::string(250, 'z') : "z");
    if (!f.alt) return {z};
    std::FILE* w = std::fopen(z.c_str(), "wbe");
    EXPECT_NE(w, nullptr);
    if (!w) return {z};
    std::fwrite(f.alt->data(), 1, f.alt->size(), w);
    if (f.lochig) {
        // The bytes of the hole read as zeros: the old content has them.
        EXPECT_EQ(fseeko(w, 1 << 20, SEEK_SET), 0);
        std::fputs("ende", w);
    }
    std::fclose(w);
    std::vector<std::string> namen = {z};
    if (f.verlinkt) {
        EXPECT_EQ(link(z.c_str(), (dir + "/zweit").c_str()), 0);
        namen.push_back(dir + "/zweit");
    }
    return namen;
}

std::string alt_von(const Speicherfall& f) {
    if (!f.alt || !f.lochig) return f.alt.value_or("");
    std::string a = *f.alt;
    a.resize(1 << 20, '\0');
    return a + "ende";
}

// bekannt: the state of the target a caller keeps, followed after the
// save; with it the save refuses another program's change, as a careful
// editor's does.
Ersatzdatei::Ergebnis speichern(const std::string& ziel, const std::string& neu,
                                Dateistand* bekannt = nullptr) {
    Ersatzdatei e;
    if (!e.oeffnen(ziel)) return Ersatzdatei::NICHT_UMBENANNT;
    std::fwrite(neu.data(), 1, neu.size(), e.datei());
    if (bekannt) e.pruefung_setzen([&] { return wie_zuvor(stand_von(ziel), *bekannt); });
    const Ersatzdatei::Ergebnis erg = e.uebernehmen(true);
    if (bekannt) e.stand_nachfuehren(*bekannt);
    return erg;
}

// The calls a save of f makes when none fails.
std::vector<std::string> aufrufe_von(const Speicherfall& f, const std::string& dir) {
    const std::vector<std::string> namen = anlegen(f, dir);
    schreibnaht_setzen({Schreibnaht{}});
    EXPECT_EQ(speichern(namen[0], f.neu), Ersatzdatei::UEBERNOMMEN);
    const std::vector<std::string> aufrufe = schreibnaht_aufrufe();
    schreibnaht_setzen();
    return aufrufe;
}

} // namespace

// Every system call of a save failed in turn, once, with EIO and with
// ENOSPC: refused, every name keeps its old bytes and the file its size,
// blocks and modification time, and nothing is left beside it or in the
// temporary directory, and the state a caller keeps is the file's again, so
// that the next save does not take our own failed one for another
// program's change; or the save gets past it and the new bytes are whole
// on every name.
TEST(Ersatzdatei, JederAufrufDarfScheitern) {
    TempDir d;
    const std::string tmp = fs::temp_directory_path().string();
    int nr = 0;
    for (const Speicherfall& f : speicherfaelle()) {
        const std::vector<std::string> aufrufe =
            aufrufe_von(f, d.path() + "/" + std::to_string(nr++));
        ASSERT_FALSE(aufrufe.empty()) << f.name;
        if (!f.verlinkt && !f.lang) {
            // After a power cut the name shows the new file: its directory
            // is synced after the rename.
            const auto umbenannt = std::find(aufrufe.begin(), aufrufe.end(), "rename zwischen");
            EXPECT_NE(std::find(umbenannt, aufrufe.end(), "fsync verzeichnis"), aufrufe.end())
                << f.name;
        }
        const std::string alt = alt_von(f);
        for (int fehler : {EIO, ENOSPC})
            for (uint64_t n = 1; n <= aufrufe.size(); ++n) {
                SCOPED_TRACE(std::string(f.name) + ", " + aufrufe[n - 1] + " (" +
                             std::to_string(n) + ") " + std::strerror(fehler));
                const std::string dir = d.path() + "/" + std::to_string(nr++);
                const std::vector<std::string> namen = anlegen(f, dir);
                const struct stat vorher = status_von(namen[0]);
                const size_t eintraege_vorher = eintraege(dir), tmp_vorher = eintraege(tmp);
                Dateistand bekannt = stand_von(namen[0]);
                schreibnaht_setzen({{"", n, fehler}});
                const Ersatzdatei::Ergebnis erg = speichern(namen[0], f.neu, &bekannt);
                schreibnaht_setzen();
                if (erg == Ersatzdatei::UEBERNOMMEN) {
                    for (const std::string& name : namen)
                        EXPECT_TRUE(TempDir::read(name) == f.neu) << name;
                    continue;
                }
                for (const std::string& name : namen)
                    EXPECT_TRUE(TempDir::read(name) == alt) << name;
                const struct stat nachher = status_von(namen[0]);
                EXPECT_EQ(nachher.st_size, vorher.st_size);
                EXPECT_EQ(nachher.st_blocks, vorher.st_blocks);
                EXPECT_EQ(nachher.st_mtim.tv_sec, vorher.st_mtim.tv_sec);
                EXPECT_EQ(nachher.st_mtim.tv_nsec, vorher.st_mtim.tv_nsec);
                EXPECT_TRUE(wie_zuvor(stand_von(namen[0]), bekannt));
                EXPECT_EQ(eintraege(dir), eintraege_vorher);
                EXPECT_EQ(eintraege(tmp), tmp_vorher);
            }
    }
}

// Another program's change at each call of a save that refuses one, as an
// editor's does: bytes appended, bytes written over in the middle (into the
// hole of a sparse file), or the link the save goes through pointed at
// another file; alone, and together with our own failure at that call (at
// both places of the copy, so that the save gives up). A refused save in
// place used to give the reservation back as if the file still held its
// old bytes: it cut the append off, punched the write into the hole out and
// set the modification time back. Now, up to the last check before our
// first byte, the save does not go through and the file is exactly as the
// other program left it (bytes on every name, size, modification and
// status-change time), the other file too, and no copy is left; past that
// check the save goes through.
TEST(Ersatzdatei, FremdeAenderungBeiJedemAufruf) {
    enum Art { ANHAENGEN, UEBERSCHREIBEN, UMLENKEN };
    const char* const art_namen[] = {"angehaengt", "ueberschrieben", "umgelenkt"};
    TempDir d;
    const std::string tmp = fs::temp_directory_path().string();
    int nr = 0;
    for (const Speicherfall& f : speicherfaelle()) {
        if (!f.alt || f.lang) continue;
        const std::vector<std::string> aufrufe =
            aufrufe_von(f, d.path() + "/" + std::to_string(nr++));
        // The first call after the last check: the rename, or in place the
        // read of the new bytes before the first is written.
        size_t grenze = 0;
        while (grenze < aufrufe.size() && aufrufe[grenze] != "rename zwischen" &&
               !(aufrufe[grenze] == "pread zwischen" && grenze + 1 < aufrufe.size() &&
                 aufrufe[grenze + 1] == "pwrite ziel"))
            ++grenze;
        ASSERT_LT(grenze, aufrufe.size()) << f.name;
        if (f.verlinkt) {
            // Between the checks: the reservation and the copy.
            ASSERT_NE(std::find(aufrufe.begin(), aufrufe.begin() + long(grenze), "fsync kopie"),
                      aufrufe.begin() + long(grenze));
        }
        for (Art art : {ANHAENGEN, UEBERSCHREIBEN, UMLENKEN})
            for (bool auch_eigener : {false, true})
                for (uint64_t n = 1; n <= aufrufe.size(); ++n) {
                    const bool geprueft = n - 1 < grenze;
                    if (auch_eigener && !geprueft) break;
                    SCOPED_TRACE(std::string(f.name) + ", " + art_namen[art] + " at " +
                                 aufrufe[n - 1] + " (" + std::to_string(n) + ")" +
                                 (auch_eigener ? ", which fails" : ""));
                    const std::string dir = d.path() + "/" + std::to_string(nr++);
                    const std::vector<std::string> namen = anlegen(f, dir);
                    const std::string link = dir + "/link", anders = dir + "/anders";
                    ASSERT_EQ(symlink("z", link.c_str()), 0);
                    const size_t eintraege_vorher = eintraege(dir), tmp_vorher = eintraege(tmp);
                    Dateistand bekannt = stand_von(link), nach_fremd;
                    const Dateistand vor_speichern = bekannt;
                    std::string fremd = alt_von(f);
                    neuer_zeittakt(namen[0]);
                    auto aendern = [&] {
                        if (art == UMLENKEN) {
                            std::ofstream(anders, std::ios::binary) << "anders";
                            ASSERT_EQ(symlink("anders", (link + ".neu").c_str()), 0);
                            ASSERT_EQ(rename((link + ".neu").c_str(), link.c_str()), 0);
                        } else {
                            const int fd = ::open(namen[0].c_str(), O_WRONLY | O_CLOEXEC);
                            ASSERT_GE(fd, 0);
                            const std::string b = "FREMD";
                            const off_t off = art == ANHAENGEN ? off_t(fremd.size())
                                              : f.lochig       ? off_t(1) << 19
                                                               : 50000;
                            ASSERT_EQ(pwrite(fd, b.data(), b.size(), off), ssize_t(b.size()));
                            close(fd);
                            fremd.replace(size_t(off), b.size(), b);
                        }
                        nach_fremd = stand_von(namen[0]);
                    };
                    std::vector<Schreibnaht> naht = {{"", n, 0, 0, aendern}};
                    if (auch_eigener) {
                        // The call fails, and again where the copy goes on
                        // at its second place: the save must give up.
                        const std::string& was = aufrufe[n - 1];
                        const uint64_t k =
                            uint64_t(std::count(aufrufe.begin(), aufrufe.begin() + long(n), was));
                        naht.insert(naht.end(), {{was, k, EIO}, {was, k + 1, EIO}});
                    }
                    schreibnaht_setzen(naht);
                    const Ersatzdatei::Ergebnis erg = speichern(link, f.neu, &bekannt);
                    schreibnaht_setzen();
                    if (!geprueft) {
                        EXPECT_EQ(erg, Ersatzdatei::UEBERNOMMEN);
                        continue;
                    }
                    if (auch_eigener) {
                        EXPECT_NE(erg, Ersatzdatei::UEBERNOMMEN);
                    } else {
                        EXPECT_EQ(erg, Ersatzdatei::ABGELEHNT);
                    }
                    for (const std::string& name : namen)
                        EXPECT_TRUE(TempDir::read(name) == fremd) << name;
                    const Dateistand jetzt = stand_von(namen[0]);
                    if (art == UMLENKEN && erg != Ersatzdatei::ABGELEHNT) {
                        // The file the link left is ours, as this save left
                        // it: our failure gives it back as it was.
                        EXPECT_EQ(jetzt.groesse, vor_speichern.groesse);
                        EXPECT_EQ(jetzt.mtime_s, vor_speichern.mtime_s);
                        EXPECT_EQ(jetzt.mtime_ns, vor_speichern.mtime_ns);
                    } else {
                        EXPECT_TRUE(unveraendert(jetzt, nach_fremd));
                    }
                    if (art == UMLENKEN) {
                        EXPECT_EQ(TempDir::read(anders), "anders");
                    }
                    EXPECT_EQ(eintraege(dir), eintraege_vorher + (art == UMLENKEN));
                    EXPECT_EQ(eintraege(tmp), tmp_vorher);
                }
    }
}

// A save killed at each of its system calls, in a child as every program
// of ours runs: every name shows the old bytes or the new ones, or, in the
// middle of a write in place, a copy beside it holds the old bytes whole.
// A file under the copy's name is always whole; one under the name of a
// copy being made is left only while the file itself is untouched.
TEST(Ersatzdatei, KillBeiJedemAufruf) {
    TempDir d;
    int nr = 0;
    for (const Speicherfall& f : speicherfaelle()) {
        if (!f.alt) continue;
        const size_t gesamt = aufrufe_von(f, d.path() + "/" + std::to_string(nr++)).size();
        const std::string alt = alt_von(f);
        for (uint64_t n = 1; n <= gesamt; ++n) {
            SCOPED_TRACE(std::string(f.name) + ", call " + std::to_string(n));
            const std::string dir = d.path() + "/" + std::to_string(nr++);
            const std::vector<std::string> namen = anlegen(f, dir);
            const pid_t kind = fork();
            ASSERT_GE(kind, 0);
            if (kind == 0) {
                signale_einrichten();
                schreibnaht_setzen({{"", n, 0, SIGKILL}});
                speichern(namen[0], f.neu);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(kind, &status, 0), kind);
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            const std::string jetzt = TempDir::read(namen[0]);
            for (const std::string& name : namen) EXPECT_TRUE(TempDir::read(name) == jetzt);
            size_t ganz = 0, werdend = 0;
            Verzeichnisliste l;
            ASSERT_TRUE(l.oeffnen(dir));
            for (std::string name; l.naechster(name);) {
                if (name.rfind(".z.alter-inhalt-unvollstaendig-", 0) == 0) {
                    ++werdend;
                } else if (name.rfind(".z.alter-inhalt-", 0) == 0) {
                    ++ganz;
                    EXPECT_TRUE(TempDir::read(dir + "/" + name) == alt) << name;
                }
            }
            if (werdend) {
                EXPECT_TRUE(jetzt == alt);
            }
            if (jetzt != alt && jetzt != f.neu) {
                EXPECT_EQ(ganz, 1u);
            }
        }
    }
}

// The copy of the old bytes, seen while the new ones are written: the
// file's own owner and group where the saver may give them, the file's
// permission bits without the group's where the group is not the file's,
// and the owner's alone in the temporary directory, which all can reach.
TEST(Ersatzdatei, KopieGehoertDerDatei) {
    struct Fall {
        const char* name;
        bool nur_root;
        bool als_niemand; // saved by a user who is not the file's owner
        mode_t dir_modus, modus;
        uid_t uid;
        gid_t gid;
        bool daneben; // else in the temporary directory
        mode_t kopie_modus;
        uid_t kopie_uid; // the saver: niemand or root, or the file's owner
        gid_t kopie_gid;
    };
    const uid_t ich = geteuid();
    const gid_t meine = getegid();
    const Fall faelle[] = {
        {"eigene", false, false, 0755, 0640, ich, meine, true, 0640, ich, meine},
        {"fremde, von root", true, false, 0755, 0640, 4321, 4322, true, 0640, 4321, 4322},
        {"fremde, gruppe des speichernden", true, true, 01777, 0666, 4321, 4322, true, 0666,
         niemand, 4322},
        {"fremde, fremde gruppe", true, true, 01777, 0666, 4321, 4323, true, 0606, niemand,
         niemand},
        {"fremde, verzeichnis ohne schreibrecht", true, true, 0755, 0666, 4321, 4323, false, 0600,
         niemand, niemand},
    };
    TempDir d;
    ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);
    const std::string tmp = fs::temp_directory_path().string();
    int nr = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        if (f.nur_root && ich != 0) {
            std::cout << "[ skipped  ] " << f.name << ": needs root to make another's file\n";
            continue;
        }
        const std::string dir = d.path() + "/" + std::to_string(nr++);
        mit_dir(dir, 0755, 0);
        const std::string z = angelegt(dir + "/z", std::string(5000, 'a'), f.modus, f.uid, f.gid);
        ASSERT_EQ(link(z.c_str(), (dir + "/zweit").c_str()), 0);
        ASSERT_EQ(chmod(dir.c_str(), f.dir_modus), 0);
        const pid_t kind = fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            const gid_t gruppe = 4322;
            if (f.als_niemand &&
                (setgroups(1, &gruppe) != 0 || setgid(niemand) != 0 || setuid(niemand) != 0))
                _exit(76);
            schreibnaht_setzen({{"pwrite ziel", 1, 0, SIGKILL}});
            speichern(z, std::string(7000, 'n'));
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(kind, &status, 0), kind);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        const std::string ort = f.daneben ? dir : tmp;
        const std::string anfang = f.daneben ? ".z.alter-inhalt-" : "z.alter-inhalt-";
        std::vector<std::string> kopien;
        Verzeichnisliste l;
        ASSERT_TRUE(l.oeffnen(ort));
        for (std::string name; l.naechster(name);)
            if (name.rfind(anfang, 0) == 0) kopien.push_back(ort + "/" + name);
        ASSERT_EQ(kopien.size(), 1u);
        const struct stat st = status_von(kopien[0]);
        EXPECT_EQ(st.st_mode & 07777, f.kopie_modus);
        EXPECT_EQ(st.st_uid, f.kopie_uid);
        EXPECT_EQ(st.st_gid, f.kopie_gid);
        unlink(kopien[0].c_str());
        chmod(dir.c_str(), 0700);
    }
}
