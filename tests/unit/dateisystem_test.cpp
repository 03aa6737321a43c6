// Opening and replacing files: close-on-exec, no wait for a FIFO's peer, a
// regular file asked for where one is needed, and new content that keeps
// the target's links, other names, mode and owner, or refuses the target.
#include "deskriptoren.h"
#include "platform/dateisystem.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

Ersatzdatei::Ergebnis ersetzen(const std::string& ziel, const std::string& inhalt,
                               std::FILE* gelesen = nullptr) {
    Ersatzdatei e;
    if (!e.oeffnen(ziel, gelesen)) return Ersatzdatei::NICHT_UMBENANNT;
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

    // In place over a file that is still read would move its bytes.
    std::FILE* gelesen = std::fopen((p + "ziel").c_str(), "rbe");
    ASSERT_NE(gelesen, nullptr);
    Ersatzdatei e;
    EXPECT_FALSE(e.oeffnen(p + "zweit", gelesen));
    std::fclose(gelesen);
    EXPECT_EQ(TempDir::read(p + "ziel"), "beide");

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

TEST(Ersatzdatei, ModusUndBesitzerBleiben) {
    TempDir d;
    const std::string ziel = d.file("ziel", "alt");
    ASSERT_EQ(chmod(ziel.c_str(), 0751), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(ziel.c_str(), 4321, 4322), 0);
    }
    ASSERT_EQ(ersetzen(ziel, "neu"), Ersatzdatei::UEBERNOMMEN);
    const struct stat st = status_von(ziel);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
    EXPECT_EQ(TempDir::read(ziel), "neu");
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

// A directory we may not write: the target takes the content in place, and
// a new name there does not open. Root writes any directory, so as root a
// child that has given up root tries it.
TEST(Ersatzdatei, VerzeichnisOhneSchreibrecht) {
    TempDir d;
    const std::string ziel = d.file("ziel", "alt");
    ASSERT_EQ(chmod(ziel.c_str(), 0666), 0);
    ASSERT_EQ(chmod(d.path().c_str(), 0555), 0);
    auto versuch = [&] {
        Ersatzdatei neu;
        if (neu.oeffnen(d.path() + "/neu")) return 1;
        return ersetzen(ziel, "neu") == Ersatzdatei::UEBERNOMMEN ? 0 : 2;
    };
    int ergebnis;
    if (geteuid() != 0) {
        ergebnis = versuch();
    } else {
        const pid_t kind = fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) _exit(setgid(65534) == 0 && setuid(65534) == 0 ? versuch() : 3);
        int status = 0;
        ASSERT_EQ(waitpid(kind, &status, 0), kind);
        ASSERT_TRUE(WIFEXITED(status));
        ergebnis = WEXITSTATUS(status);
    }
    ASSERT_EQ(chmod(d.path().c_str(), 0700), 0);
    EXPECT_EQ(ergebnis, 0);
    EXPECT_EQ(TempDir::read(ziel), "neu");
    EXPECT_EQ(eintraege(d.path()), 1u);
}

} // namespace
