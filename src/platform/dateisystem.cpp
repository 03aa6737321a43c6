// POSIX form of the directory layer: opendir/readdir, lstat, statx for the
// birth time, utimensat with nanoseconds; open with O_NONBLOCK and
// O_CLOEXEC; mkostemp, fchown and rename for a file's new content, or
// fallocate and an O_TMPFILE copy of the old bytes where it goes in place.
#include "platform/dateisystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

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
// false on a loop or a link that cannot be read. The system follows 40
// links in a row and refuses the 41st; so do we.
bool link_aufloesen(const std::string& pfad, std::string& ziel) {
    ziel = pfad;
    for (int schritte = 0;; ++schritte) {
        struct stat st {};
        if (lstat(ziel.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (schritte == 40) break;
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

// The directory a file name stands in.
std::string verzeichnis_von(const std::string& name) {
    const size_t schnitt = name.rfind('/');
    if (schnitt == std::string::npos) return ".";
    return schnitt == 0 ? "/" : name.substr(0, schnitt);
}

std::string tmp_verzeichnis() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// A temporary without a name in directory d: nobody else can open it, and
// it goes with its close. Where the file system has no unnamed files, one
// with a name that goes at once.
int namenlos_in(const std::string& d) {
    int fd = open(d.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string vorlage = d + "/vumo-XXXXXX";
    fd = mkostemp(vorlage.data(), O_CLOEXEC);
    if (fd >= 0) unlink(vorlage.c_str());
    return fd;
}

// Where the temporaries for a file in dir go: the temporary directory,
// else beside the file (the target's own file system may have room).
std::vector<std::string> tmp_orte(const std::string& dir) {
    return {tmp_verzeichnis(), dir};
}

int namenlose_datei(const std::string& dir) {
    int fd = -1;
    for (const std::string& d : tmp_orte(dir))
        if ((fd = namenlos_in(d)) >= 0) break;
    return fd;
}

Schreibnaht naht;

// The whole of p at offset off. zaehlt: a block of new content, which the
// test seam may fail.
bool alles_schreiben(int fd, const char* p, size_t n, int64_t off, bool zaehlt) {
    if (zaehlt && naht.block > 0 && --naht.block == 0) {
        errno = EIO;
        return false;
    }
    while (n > 0) {
        ssize_t w = pwrite(fd, p, n, off_t(off));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = EIO;
            return false;
        }
        p += w;
        n -= size_t(w);
        off += w;
    }
    return true;
}

// n bytes from the start of von to the start of nach, in blocks.
bool bytes_kopieren(int von, int nach, int64_t n, bool zaehlt) {
    static thread_local std::vector<char> stueck(an_ort_block);
    for (int64_t off = 0; off < n;) {
        const size_t will = size_t(std::min<int64_t>(n - off, int64_t(stueck.size())));
        ssize_t r = pread(von, stueck.data(), will, off_t(off));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r == 0) errno = EIO; // the file got shorter under us
            return false;
        }
        if (!alles_schreiben(nach, stueck.data(), size_t(r), off, zaehlt)) return false;
        off += r;
    }
    return true;
}

// A copy of the first n bytes of fd in an unnamed temporary for a file in
// dir; -1 where no place holds it.
int kopie_anlegen(int fd, int64_t n, const std::string& dir) {
    for (const std::string& d : tmp_orte(dir)) {
        const int kopie = namenlos_in(d);
        if (kopie < 0) continue;
        if (bytes_kopieren(fd, kopie, n, false)) return kopie;
        close(kopie);
    }
    return -1;
}

// Room for n bytes from the start of fd, without changing its length: a
// write into it then cannot fail for want of space. 0 reserved, else the
// error; EOPNOTSUPP where the file system cannot reserve.
int reservieren(int fd, int64_t n) {
    if (naht.reservierung) return naht.reservierung;
    if (n <= 0) return 0;
    // A reservation beyond the file size limit is granted, the writes then
    // are not: the limit is known now.
    struct rlimit grenze {};
    if (getrlimit(RLIMIT_FSIZE, &grenze) == 0 && grenze.rlim_cur != RLIM_INFINITY &&
        uint64_t(n) > uint64_t(grenze.rlim_cur))
        return EFBIG;
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(n)) == 0) return 0;
    return errno == ENOSYS ? EOPNOTSUPP : errno;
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

void schreibnaht_setzen(const Schreibnaht& n) {
    naht = n;
}

int inhalt_schreiben(const std::string& ziel, const std::function<bool(std::FILE*)>& schreiben,
                     const Lesedateien* gelesen) {
    if (ziel.empty() || std::memchr(ziel.data(), 0, ziel.size())) return 1;
    if (gelesen && gelesen->enthaelt(ziel)) return 2;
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
    // A rename would replace a file the user may not write (one's own 0444
    // file included), which an open for writing refuses.
    if (vorhanden && faccessat(AT_FDCWD, ziel_name.c_str(), W_OK, AT_EACCESS) != 0) {
        fehler_text = system_text(errno);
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
    } else {
        mode_t maske = umask(0);
        umask(maske);
        modus = 0666 & ~maske;
    }
    // The owner first: a change of owner clears the set-id bits. Where the
    // new file cannot have the old owner, group and bits (only root gives a
    // file away; a group must be one's own), the old file keeps them by
    // taking the content in place. That also covers a sticky directory,
    // which refuses the rename over another owner's file.
    struct stat neu {};
    const bool gleich = (!vorhanden || fchown(fd, alt.st_uid, alt.st_gid) == 0) &&
                        fchmod(fd, modus) == 0 && fstat(fd, &neu) == 0 &&
                        (neu.st_mode & 07777) == modus;
    if (vorhanden && !gleich) {
        close(fd);
        unlink(tmp_name.c_str());
        tmp_name.clear();
        return an_ort();
    }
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
// is known before anything is written, and changed only when all is there.
// It is opened for reading too where it may be, to keep its old bytes.
bool Ersatzdatei::an_ort_oeffnen(bool vorhanden) {
    const int art = vorhanden ? 0 : O_CREAT | O_EXCL;
    const int flags = O_NONBLOCK | O_CLOEXEC | art;
    ziel_fd = open(ziel_name.c_str(), O_RDWR | flags, 0666);
    if (ziel_fd < 0 && errno == EACCES) ziel_fd = open(ziel_name.c_str(), O_WRONLY | flags, 0666);
    struct stat st {};
    if (ziel_fd < 0 || fstat(ziel_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fehler_text = ziel_fd < 0 ? system_text(errno) : "keine regulaere Datei";
        if (ziel_fd >= 0) close(ziel_fd);
        ziel_fd = -1;
        return false;
    }
    angelegt = !vorhanden;
    const int fd = namenlose_datei(verzeichnis_von(ziel_name));
    f = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
    if (!f) {
        fehler_text = system_text(errno);
        if (fd >= 0) close(fd);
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

// All or nothing: the new size is reserved and the old bytes are copied
// aside before the first byte changes. The new bytes go over the old ones
// from the start and the file is cut to its new length last, so until then
// it holds every old byte that was not yet written over, and the copy puts
// those back. Without a reservation (a file system that cannot) the copy
// alone must do; without either nothing is written.
Ersatzdatei::Ergebnis Ersatzdatei::an_ort_schreiben(bool sync) {
    int sicherung = -1;
    int64_t alt_groesse = 0;
    bool geaendert = false;
    auto schluss = [&](bool gut) {
        if (!gut && geaendert && !alt_zurueck(sicherung, alt_groesse))
            fehler_text += " (alter Inhalt nicht wiederhergestellt)";
        if (sicherung >= 0) close(sicherung);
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
    };
    auto fehlschlag = [&](int e) {
        fehler_text = system_text(e);
        return schluss(false);
    };
    struct stat neu {
    }, alt{};
    // A stream error set before without a failing call now has no errno of
    // its own; an old one would name the wrong cause.
    errno = 0;
    if (std::fflush(f) != 0 || std::ferror(f) || fstat(fileno(f), &neu) != 0 ||
        fstat(ziel_fd, &alt) != 0)
        return fehlschlag(errno ? errno : EIO);
    alt_groesse = alt.st_size;
    const int reserviert = reservieren(ziel_fd, neu.st_size);
    if (reserviert != 0 && reserviert != EOPNOTSUPP) return fehlschlag(reserviert);
    if (alt_groesse > 0) {
        if (!naht.ohne_sicherung)
            sicherung = kopie_anlegen(ziel_fd, alt_groesse, verzeichnis_von(ziel_name));
        if (sicherung < 0 && reserviert != 0) return fehlschlag(errno ? errno : EIO);
    }
    geaendert = true;
    // The data reach the disk before the old bytes are let go, even without
    // sync: a write error the system reports late, at close, could no longer
    // be undone.
    bool gut = bytes_kopieren(fileno(f), ziel_fd, neu.st_size, true) &&
               ftruncate(ziel_fd, neu.st_size) == 0 &&
               (sync ? fsync(ziel_fd) : fdatasync(ziel_fd)) == 0;
    if (!gut) return fehlschlag(errno);
    return schluss(true);
}

// The old content and length back after a failed write in place.
bool Ersatzdatei::alt_zurueck(int sicherung, int64_t alt_groesse) {
    if (alt_groesse > 0 && sicherung < 0) return false;
    return bytes_kopieren(sicherung, ziel_fd, alt_groesse, false) &&
           ftruncate(ziel_fd, alt_groesse) == 0 && fsync(ziel_fd) == 0;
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

void Lesedateien::merken(std::FILE* f) {
    struct stat st {};
    if (status_offen(f, st)) merken(Kennung{uint64_t(st.st_dev), uint64_t(st.st_ino)});
}

void Lesedateien::merken(const std::string& name) {
    struct stat st {};
    if (!name.empty() && status_folgend(name, st))
        merken(Kennung{uint64_t(st.st_dev), uint64_t(st.st_ino)});
}

// A file read again (an include taken twice) is kept once.
void Lesedateien::merken(const Kennung& k) {
    for (const Kennung& d : dateien)
        if (d.geraet == k.geraet && d.inode == k.inode) return;
    dateien.push_back(k);
}

bool Lesedateien::enthaelt(const std::string& name) const {
    struct stat st {};
    if (dateien.empty() || name.empty() || !status_folgend(name, st)) return false;
    for (const Kennung& d : dateien)
        if (d.geraet == uint64_t(st.st_dev) && d.inode == uint64_t(st.st_ino)) return true;
    return false;
}

bool gleiche_datei(FILE* f, const std::string& b) {
    struct stat x {
    }, y{};
    return status_offen(f, x) && status_folgend(b, y) && eine_datei(x, y);
}

bool gleiche_datei(const std::string& a, const std::string& b) {
    struct stat x {
    }, y{};
    return status_folgend(a, x) && status_folgend(b, y) && eine_datei(x, y);
}

bool ist_regulaer(FILE* f) {
    struct stat st {};
    return status_offen(f, st) && S_ISREG(st.st_mode);
}
