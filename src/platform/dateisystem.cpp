// POSIX form of the directory layer: opendir/readdir, lstat, statx for the
// birth time, utimensat with nanoseconds; open with O_NONBLOCK and
// O_CLOEXEC, and mkostemp and rename for a file's new content.
#include "platform/dateisystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

uint32_t art_von(mode_t m) {
    if (S_ISREG(m)) return ART_DATEI;
    if (S_ISDIR(m)) return ART_VERZEICHNIS;
    return ART_ANDERES;
}

} // namespace

DateiStatus status_lesen(const std::string& pfad, bool mit_erstellt) {
    DateiStatus s;
#ifdef STATX_BTIME
    if (mit_erstellt) {
        struct statx x {};
        if (statx(AT_FDCWD, pfad.c_str(), AT_SYMLINK_NOFOLLOW,
                  STATX_TYPE | STATX_MTIME | STATX_CTIME | STATX_BTIME, &x) == 0) {
            s.art = art_von(x.stx_mode);
            s.mtime_s = x.stx_mtime.tv_sec;
            s.mtime_ns = x.stx_mtime.tv_nsec;
            s.erstellt = (x.stx_mask & STATX_BTIME) ? x.stx_btime.tv_sec : x.stx_ctime.tv_sec;
            return s;
        }
    }
#else
    (void)mit_erstellt;
#endif
    struct stat st {};
    if (lstat(pfad.c_str(), &st) != 0) return s;
    s.art = art_von(st.st_mode);
    s.mtime_s = st.st_mtim.tv_sec;
    s.mtime_ns = st.st_mtim.tv_nsec;
    s.erstellt = st.st_ctim.tv_sec;
    return s;
}

bool mtime_setzen(const std::string& pfad, int64_t sekunden, int64_t nanosekunden) {
    struct timespec t[2]{};
    t[0].tv_nsec = UTIME_OMIT;
    t[1].tv_sec = static_cast<time_t>(sekunden);
    t[1].tv_nsec = static_cast<long>(nanosekunden);
    return utimensat(AT_FDCWD, pfad.c_str(), t, AT_SYMLINK_NOFOLLOW) == 0;
}

bool ortszeit_von(int64_t sekunden, std::tm& tm) {
    time_t t = static_cast<time_t>(sekunden);
    return localtime_r(&t, &tm) != nullptr;
}

bool Verzeichnisliste::oeffnen(const std::string& pfad) {
    schliessen();
    dir = opendir(pfad.c_str());
    return dir != nullptr;
}

bool Verzeichnisliste::naechster(std::string& name) {
    if (!dir) return false;
    dirent* e = readdir(static_cast<DIR*>(dir));
    if (!e) return false;
    name = e->d_name;
    return true;
}

void Verzeichnisliste::schliessen() {
    if (dir) closedir(static_cast<DIR*>(dir));
    dir = nullptr;
}

namespace {

// Reads wait for data as on any stream: only the open itself must not.
std::FILE* als_strom(int fd, const char* modus) {
    int fl = fcntl(fd, F_GETFL);
    if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* f = fdopen(fd, modus);
    if (!f) close(fd);
    return f;
}

std::string system_text(int nummer) {
    return std::strerror(nummer);
}

// The file a chain of links ends at (the name itself when it is no link);
// false on a loop or a link that cannot be read.
bool link_aufloesen(const std::string& pfad, std::string& ziel) {
    ziel = pfad;
    for (int schritte = 0; schritte < 40; ++schritte) {
        struct stat st {};
        if (lstat(ziel.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string inhalt(st.st_size > 0 ? size_t(st.st_size) + 1 : size_t(256), '\0');
        ssize_t n;
        while ((n = readlink(ziel.c_str(), inhalt.data(), inhalt.size())) >= 0 &&
               size_t(n) == inhalt.size())
            inhalt.resize(inhalt.size() * 2);
        if (n <= 0) return false;
        inhalt.resize(size_t(n));
        // A relative link names a file beside the link.
        const size_t schnitt = ziel.rfind('/');
        if (inhalt[0] == '/' || schnitt == std::string::npos)
            ziel = inhalt;
        else
            ziel = ziel.substr(0, schnitt + 1) + inhalt;
    }
    errno = ELOOP;
    return false;
}

// A temporary that has no name, for content that is to be copied in place.
std::FILE* namenlose_datei() {
    const char* tmp = std::getenv("TMPDIR");
    std::string vorlage = std::string(tmp && *tmp ? tmp : "/tmp") + "/vumo-XXXXXX";
    int fd = mkostemp(vorlage.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    unlink(vorlage.c_str());
    std::FILE* f = fdopen(fd, "w+b");
    if (!f) close(fd);
    return f;
}

bool alles_schreiben(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

} // namespace

std::FILE* zum_lesen_oeffnen(const std::string& pfad, bool nur_regulaer) {
    int fd = open(pfad.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || (nur_regulaer && !S_ISREG(st.st_mode))) {
        close(fd);
        return nullptr;
    }
    return als_strom(fd, "rb");
}

std::FILE* zum_schreiben_oeffnen(const std::string& pfad) {
    int fd = open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return als_strom(fd, "wb");
}

DateiArt art_des_ziels(const std::string& pfad) {
    struct stat st {};
    if (stat(pfad.c_str(), &st) != 0) return ART_UNLESBAR;
    return DateiArt(art_von(st.st_mode));
}

bool ist_regulaer(const std::string& pfad) {
    return art_des_ziels(pfad) == ART_DATEI;
}

bool ist_verzeichnis(const std::string& pfad) {
    return art_des_ziels(pfad) == ART_VERZEICHNIS;
}

int64_t dateigroesse(std::FILE* f) {
    struct stat st {};
    if (!f || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

int inhalt_schreiben(const std::string& ziel, const std::function<bool(std::FILE*)>& schreiben) {
    if (ziel.empty() || std::memchr(ziel.data(), 0, ziel.size())) return 1;
    const DateiArt art = art_des_ziels(ziel);
    if (art == ART_VERZEICHNIS) return 1;
    if (art == ART_ANDERES) {
        std::FILE* f = zum_schreiben_oeffnen(ziel);
        if (!f) return 1;
        const bool gut = schreiben(f);
        return std::fclose(f) == 0 && gut ? 0 : 2;
    }
    Ersatzdatei neu;
    if (!neu.oeffnen(ziel)) return 1;
    if (!schreiben(neu.datei())) return 2;
    switch (neu.uebernehmen(false)) {
    case Ersatzdatei::UEBERNOMMEN:
        return 0;
    case Ersatzdatei::NICHT_UMBENANNT:
        return 1;
    default:
        return 2;
    }
}

bool Ersatzdatei::oeffnen(const std::string& ziel, std::FILE* gelesen) {
    verwerfen();
    fehler_text.clear();
    if (ziel.empty() || std::memchr(ziel.data(), 0, ziel.size())) {
        fehler_text = system_text(ENOENT);
        return false;
    }
    if (!link_aufloesen(ziel, ziel_name)) {
        fehler_text = system_text(errno);
        return false;
    }
    struct stat alt {};
    const bool vorhanden = stat(ziel_name.c_str(), &alt) == 0;
    if (!vorhanden && errno != ENOENT) {
        fehler_text = system_text(errno);
        return false;
    }
    // A device, a FIFO or a socket would be replaced by a plain file.
    if (vorhanden && !S_ISREG(alt.st_mode)) {
        fehler_text = S_ISDIR(alt.st_mode) ? system_text(EISDIR) : "keine regulaere Datei";
        return false;
    }
    struct stat quelle {};
    const bool ist_quelle = vorhanden && gelesen && fstat(fileno(gelesen), &quelle) == 0 &&
                            quelle.st_dev == alt.st_dev && quelle.st_ino == alt.st_ino;
    auto an_ort = [&] {
        if (!ist_quelle) return an_ort_oeffnen(vorhanden);
        fehler_text = system_text(EBUSY);
        return false;
    };
    // Renaming would split a hard-linked file from its other names.
    if (vorhanden && alt.st_nlink > 1) return an_ort();
    tmp_name = ziel_name + ".XXXXXX";
    int fd = mkostemp(tmp_name.data(), O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        tmp_name.clear();
        if (e == ENAMETOOLONG || e == EACCES || e == EPERM || e == EROFS) return an_ort();
        fehler_text = system_text(e);
        return false;
    }
    mode_t modus;
    if (vorhanden) {
        modus = alt.st_mode & 07777;
        // The owner first: a change of owner clears the set-id bits. Only
        // root may give a file away; a file that stays ours must not carry
        // another owner's set-id bits.
        if (fchown(fd, alt.st_uid, alt.st_gid) != 0) modus &= ~mode_t(S_ISUID | S_ISGID);
    } else {
        mode_t maske = umask(0);
        umask(maske);
        modus = 0666 & ~maske;
    }
    fchmod(fd, modus);
    f = fdopen(fd, "wb");
    if (!f) {
        fehler_text = system_text(errno);
        close(fd);
        unlink(tmp_name.c_str());
        tmp_name.clear();
        return false;
    }
    return true;
}

// The target is opened now, so that a name that does not take new content
// is known before anything is written, and emptied only when all is there.
bool Ersatzdatei::an_ort_oeffnen(bool vorhanden) {
    const int art = vorhanden ? 0 : O_CREAT | O_EXCL;
    ziel_fd = open(ziel_name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | art, 0666);
    struct stat st {};
    if (ziel_fd < 0 || fstat(ziel_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fehler_text = ziel_fd < 0 ? system_text(errno) : "keine regulaere Datei";
        if (ziel_fd >= 0) close(ziel_fd);
        ziel_fd = -1;
        return false;
    }
    angelegt = !vorhanden;
    f = namenlose_datei();
    if (!f) {
        fehler_text = system_text(errno);
        verwerfen();
        return false;
    }
    return true;
}

Ersatzdatei::Ergebnis Ersatzdatei::uebernehmen(bool sync) {
    if (!f) return NICHT_GESCHRIEBEN;
    if (ziel_fd >= 0) return an_ort_schreiben(sync);
    bool gut = std::fflush(f) == 0 && !std::ferror(f);
    gut = gut && (!sync || fsync(fileno(f)) == 0);
    if (!gut) fehler_text = system_text(errno);
    if (std::fclose(f) != 0 && gut) {
        fehler_text = system_text(errno);
        gut = false;
    }
    f = nullptr;
    if (gut && std::rename(tmp_name.c_str(), ziel_name.c_str()) == 0) {
        tmp_name.clear();
        return UEBERNOMMEN;
    }
    if (gut) fehler_text = system_text(errno);
    unlink(tmp_name.c_str());
    tmp_name.clear();
    return gut ? NICHT_UMBENANNT : NICHT_GESCHRIEBEN;
}

Ersatzdatei::Ergebnis Ersatzdatei::an_ort_schreiben(bool sync) {
    bool gut = std::fflush(f) == 0 && !std::ferror(f) && lseek(fileno(f), 0, SEEK_SET) == 0 &&
               ftruncate(ziel_fd, 0) == 0;
    static thread_local std::vector<char> stueck(size_t(1) << 16);
    while (gut) {
        ssize_t n = read(fileno(f), stueck.data(), stueck.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            gut = n == 0;
            break;
        }
        gut = alles_schreiben(ziel_fd, stueck.data(), size_t(n));
    }
    gut = gut && (!sync || fsync(ziel_fd) == 0);
    if (!gut) fehler_text = system_text(errno);
    if (close(ziel_fd) != 0 && gut) {
        fehler_text = system_text(errno);
        gut = false;
    }
    ziel_fd = -1;
    std::fclose(f);
    f = nullptr;
    if (!gut && angelegt) unlink(ziel_name.c_str());
    angelegt = false;
    return gut ? UEBERNOMMEN : NICHT_GESCHRIEBEN;
}

void Ersatzdatei::verwerfen() {
    if (f) std::fclose(f);
    f = nullptr;
    if (!tmp_name.empty()) unlink(tmp_name.c_str());
    tmp_name.clear();
    if (ziel_fd >= 0) {
        close(ziel_fd);
        if (angelegt) unlink(ziel_name.c_str());
    }
    ziel_fd = -1;
    angelegt = false;
}

namespace {

bool status_offen(FILE* f, struct stat& st) {
    return f && fstat(fileno(f), &st) == 0;
}

bool status_folgend(const std::string& pfad, struct stat& st) {
    return stat(pfad.c_str(), &st) == 0;
}

bool eine_datei(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool gleiche_datei(FILE* f, const std::string& b) {
    struct stat x {}, y {};
    return status_offen(f, x) && status_folgend(b, y) && eine_datei(x, y);
}

bool gleiche_datei(const std::string& a, const std::string& b) {
    struct stat x {}, y {};
    return status_folgend(a, x) && status_folgend(b, y) && eine_datei(x, y);
}

bool ist_regulaer(FILE* f) {
    struct stat st {};
    return status_offen(f, st) && S_ISREG(st.st_mode);
}
