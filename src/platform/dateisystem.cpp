// POSIX form of the directory layer: opendir/readdir, lstat, statx for the
// birth time, utimensat with nanoseconds; open with O_NONBLOCK and
// O_CLOEXEC; mkostemp, fchown and rename for a file's new content, or,
// where it goes in place, fallocate, the new content waiting in an unnamed
// (O_TMPFILE) temporary and a named copy of the old bytes, synced first.
#include "platform/dateisystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

uint32_t art_von(mode_t m) {
    if (S_ISREG(m)) return ART_DATEI;
    if (S_ISDIR(m)) return ART_VERZEICHNIS;
    return ART_ANDERES;
}

} // namespace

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

std::string verzeichnis_von(const std::string& name) {
    const size_t schnitt = name.rfind('/');
    if (schnitt == std::string::npos) return ".";
    return schnitt == 0 ? "/" : name.substr(0, schnitt);
}

std::string letzter_teil(const std::string& name) {
    const size_t schnitt = name.rfind('/');
    return schnitt == std::string::npos ? name : name.substr(schnitt + 1);
}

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

std::string tmp_verzeichnis() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// The seam: off, nothing is counted; on, the stellen and the names met.
std::atomic<bool> naht_an{false};
std::mutex naht_sperre;
std::vector<Schreibnaht> naht_stellen;
std::vector<std::string> naht_aufrufe;

// Whether the call named was goes ahead; false with errno where the seam
// fails it.
bool naht(const char* was) {
    if (!naht_an.load(std::memory_order_relaxed)) return true;
    int signal = 0, fehler = 0;
    std::vector<std::function<void()>> aktionen;
    {
        std::lock_guard<std::mutex> sperre(naht_sperre);
        if (naht_aufrufe.size() < 100000) naht_aufrufe.emplace_back(was);
        for (Schreibnaht& s : naht_stellen) {
            if (s.nr == 0 || (!s.aufruf.empty() && s.aufruf != was) || --s.nr != 0) continue;
            if (s.aktion)
                aktionen.push_back(s.aktion);
            else if (s.signal)
                signal = s.signal;
            else
                fehler = s.fehler;
        }
    }
    // Outside the lock: an action may save a file of its own.
    for (const auto& a : aktionen) a();
    if (signal) kill(getpid(), signal);
    if (!fehler) return true;
    errno = fehler;
    return false;
}

// A temporary without a name in directory d: nobody else can open it, and
// it goes with its close. Where the file system has no unnamed files, one
// with a name that goes at once.
int namenlos_in(const std::string& d) {
    if (!naht("open zwischen")) return -1;
    int fd = open(d.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string vorlage = d + "/vumo-XXXXXX";
    if (!naht("mkostemp zwischen")) return -1;
    fd = mkostemp(vorlage.data(), O_CLOEXEC);
    if (fd >= 0) unlink(vorlage.c_str());
    return fd;
}

// A name that is on the disk, as far as the file system can say so: the
// entry of a new or renamed file is written with its directory.
bool verzeichnis_sichern(const std::string& name) {
    const int d = naht("open verzeichnis")
                      ? open(verzeichnis_von(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                      : -1;
    if (d < 0) return false;
    const bool gut = naht("fsync verzeichnis") && fsync(d) == 0;
    const int e = errno;
    close(d);
    errno = e;
    return gut;
}

const char* const abgelehnt_text = "von anderer Seite geaendert";

// The last part of a path, without allocating: asked where a failure must
// not throw.
const char* name_im_verzeichnis(const std::string& pfad) {
    const size_t schnitt = pfad.rfind('/');
    return pfad.c_str() + (schnitt == std::string::npos ? 0 : schnitt + 1);
}

// The whole of p at offset off, as the call named was. veraendert becomes
// true once a byte has arrived.
bool alles_schreiben(int fd, const char* p, size_t n, int64_t off, const char* was,
                     bool* veraendert = nullptr) {
    while (n > 0) {
        if (!naht(was)) return false;
        ssize_t w = pwrite(fd, p, n, off_t(off));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = EIO;
            return false;
        }
        if (veraendert) *veraendert = true;
        p += w;
        n -= size_t(w);
        off += w;
    }
    return true;
}

// n bytes from the start of von to the start of nach, in blocks; lesen and
// schreiben name the calls.
bool bytes_kopieren(int von, int nach, int64_t n, const char* lesen, const char* schreiben,
                    bool* veraendert = nullptr) {
    static thread_local std::vector<char> stueck(an_ort_block);
    for (int64_t off = 0; off < n;) {
        const size_t will = size_t(std::min<int64_t>(n - off, int64_t(stueck.size())));
        if (!naht(lesen)) return false;
        ssize_t r = pread(von, stueck.data(), will, off_t(off));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r == 0) errno = EIO; // the file got shorter under us
            return false;
        }
        if (!alles_schreiben(nach, stueck.data(), size_t(r), off, schreiben, veraendert))
            return false;
        off += r;
    }
    return true;
}

// Room for n bytes from the start of fd, without changing its length: a
// write into it then cannot fail for want of space. 0 reserved, else the
// error; EOPNOTSUPP where the file system cannot reserve. davor is asked
// right before the file is touched (the reservation moves its times):
// false leaves it untouched, with ECANCELED.
int reservieren(int fd, int64_t n, const std::function<bool()>& davor) {
    if (n <= 0) return 0;
    // A reservation beyond the file size limit is granted, the writes then
    // are not: the limit is known now.
    struct rlimit grenze {};
    if (getrlimit(RLIMIT_FSIZE, &grenze) == 0 && grenze.rlim_cur != RLIM_INFINITY &&
        uint64_t(n) > uint64_t(grenze.rlim_cur))
        return EFBIG;
    if (!naht("fallocate ziel")) return errno;
    if (!davor()) return ECANCELED;
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(n)) == 0) return 0;
    return errno == ENOSYS ? EOPNOTSUPP : errno;
}

// The holes of the file fd before its end, as (start, end); none where it
// has a block for each of its bytes, or where the system cannot tell. At
// most one for every two of its blocks.
std::vector<std::pair<int64_t, int64_t>> loecher_von(int fd, const struct stat& st) {
    std::vector<std::pair<int64_t, int64_t>> l;
    if (int64_t(st.st_blocks) * 512 >= int64_t(st.st_size)) return l;
    for (off_t daten = 0; daten < st.st_size;) {
        const off_t loch = lseek(fd, daten, SEEK_HOLE);
        if (loch < 0 || loch >= st.st_size) break;
        daten = lseek(fd, loch, SEEK_DATA);
        if (daten < 0) daten = st.st_size; // a hole up to the end
        l.emplace_back(int64_t(loch), int64_t(std::min<off_t>(daten, st.st_size)));
    }
    return l;
}

// A copy of the old bytes is the old file's own as far as that opens it to
// nobody new: its owner and group where we may give them (root; a group of
// ours), its permission bits (no set-id bits: a copy is no program to run
// with rights). The group's bits only with the file's group, and in the
// temporary directory, which everyone can reach, the owner's alone.
bool kopie_zuschneiden(int fd, const struct stat& alt, bool daneben) {
    // Only root gives a file away, and a group must be one of ours: what is
    // refused is no failure, the copy then stays ours (fstat tells).
    const bool gegeben = naht("fchown kopie") && fchown(fd, alt.st_uid, alt.st_gid) == 0;
    if (!gegeben && naht("fchown kopie")) {
        [[maybe_unused]] const int nur_gruppe = fchown(fd, uid_t(-1), alt.st_gid);
    }
    struct stat st {};
    if (!naht("fstat kopie") || fstat(fd, &st) != 0) return false;
    mode_t bits = alt.st_mode & (daneben ? 0777 : 0700);
    if (st.st_gid != alt.st_gid) bits &= ~mode_t(0070);
    return naht("fchmod kopie") && fchmod(fd, bits) == 0;
}

// von takes the name zu where nothing has it yet: a file someone else
// made under that name is never replaced.
bool umbenennen_neu(const std::string& von, const std::string& zu) {
    if (!naht("rename kopie")) return false;
    if (renameat2(AT_FDCWD, von.c_str(), AT_FDCWD, zu.c_str(), RENAME_NOREPLACE) == 0) return true;
    // A file system without the flag: a second name, which refuses one
    // that is taken, and the first one goes.
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (link(von.c_str(), zu.c_str()) != 0) return false;
    unlink(von.c_str());
    return true;
}

} // namespace

// The temporary that takes the new content, behind the stream the caller
// writes: the stream's own error carries no cause, so the first failed
// write keeps its errno here. An unnamed temporary may move on to the next
// place when its file system is full, with what it already holds.
struct Zwischendatei {
    int fd = -1;
    int fehler = 0;
    int64_t laenge = 0;
    std::vector<std::string> weitere;

    bool umziehen() {
        while (!weitere.empty()) {
            const std::string d = weitere.front();
            weitere.erase(weitere.begin());
            const int neu = namenlos_in(d);
            if (neu < 0) continue;
            if (bytes_kopieren(fd, neu, laenge, "pread zwischen", "pwrite zwischen")) {
                close(fd);
                fd = neu;
                return true;
            }
            close(neu);
        }
        return false;
    }

    static ssize_t schreiben(void* c, const char* p, size_t n) {
        Zwischendatei& z = *static_cast<Zwischendatei*>(c);
        if (z.fehler) return 0;
        size_t fertig = 0;
        while (fertig < n) {
            const ssize_t w = naht("pwrite zwischen")
                                  ? pwrite(z.fd, p + fertig, n - fertig, off_t(z.laenge))
                                  : -1;
            if (w < 0 && errno == EINTR) continue;
            if (w > 0) {
                fertig += size_t(w);
                z.laenge += w;
                continue;
            }
            const int e = w == 0 ? EIO : errno;
            if ((e == ENOSPC || e == EDQUOT) && z.umziehen()) continue;
            z.fehler = e;
            errno = e;
            break;
        }
        return ssize_t(fertig);
    }
    // The descriptor is closed by its owner, who wants to know how that went.
    static int schliessen(void*) { return 0; }
};

std::FILE* zum_lesen_oeffnen(const std::string& pfad, bool nur_regulaer) {
    std::string fehler;
    return zum_lesen_oeffnen(pfad, nur_regulaer, fehler);
}

std::FILE* zum_lesen_oeffnen(const std::string& pfad, bool nur_regulaer, std::string& fehler) {
    int fd = open(pfad.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fehler = system_text(errno);
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || (nur_regulaer && !S_ISREG(st.st_mode))) {
        fehler = st.st_mode == 0       ? system_text(errno)
                 : S_ISDIR(st.st_mode) ? system_text(EISDIR)
                                       : "keine regulaere Datei";
        close(fd);
        return nullptr;
    }
    std::FILE* f = als_strom(fd, "rb");
    if (!f) fehler = system_text(errno);
    return f;
}

std::FILE* zum_schreiben_oeffnen(const std::string& pfad, bool leeren) {
    const int kuerzen = leeren ? O_TRUNC : 0;
    int fd = open(pfad.c_str(), O_WRONLY | O_CREAT | kuerzen | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return als_strom(fd, "wb");
}

bool datei_leeren(std::FILE* f) {
    struct stat st {};
    if (!f || fstat(fileno(f), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) return true;
    return std::fflush(f) == 0 && ftruncate(fileno(f), 0) == 0 && fseeko(f, 0, SEEK_SET) == 0;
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

void schreibnaht_setzen(std::vector<Schreibnaht> stellen) {
    std::lock_guard<std::mutex> sperre(naht_sperre);
    naht_an = !stellen.empty();
    naht_stellen = std::move(stellen);
    naht_aufrufe.clear();
}

std::vector<std::string> schreibnaht_aufrufe() {
    std::lock_guard<std::mutex> sperre(naht_sperre);
    return naht_aufrufe;
}

int inhalt_schreiben(const std::string& ziel, const std::function<bool(std::FILE*)>& schreiben,
                     const Lesedateien* gelesen, const Lesedateien* geschrieben) {
    if (ziel.empty() || std::memchr(ziel.data(), 0, ziel.size())) return 1;
    if (gelesen && gelesen->enthaelt(ziel)) return 2;
    if (geschrieben && geschrieben->enthaelt(ziel)) return 2;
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

Ersatzdatei::Ersatzdatei() = default;

Ersatzdatei::~Ersatzdatei() {
    verwerfen();
}

bool Ersatzdatei::oeffnen(const std::string& ziel) {
    verwerfen();
    fehler_text.clear();
    zurueckgegeben.reset();
    // Held from here: a signal that ends the program waits until the
    // temporary is in place or gone.
    halt.emplace();
    if (!oeffnen_gehalten(ziel)) {
        halt.reset();
        return false;
    }
    return true;
}

bool Ersatzdatei::oeffnen_gehalten(const std::string& ziel) {
    if (ziel.empty() || std::memchr(ziel.data(), 0, ziel.size())) {
        fehler_text = system_text(ENOENT);
        return false;
    }
    name = ziel;
    if (!link_aufloesen(ziel, ziel_name)) {
        fehler_text = system_text(errno);
        return false;
    }
    struct stat alt {};
    const bool vorhanden = naht("stat ziel") && stat(ziel_name.c_str(), &alt) == 0;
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
    if (vorhanden && (!naht("faccessat ziel") ||
                      faccessat(AT_FDCWD, ziel_name.c_str(), W_OK, AT_EACCESS) != 0)) {
        fehler_text = system_text(errno);
        return false;
    }
    // Renaming would split a hard-linked file from its other names.
    if (vorhanden && alt.st_nlink > 1) return an_ort_oeffnen(vorhanden);
    verzeichnis_fd = naht("open verzeichnis") ? open(verzeichnis_von(ziel_name).c_str(),
                                                     O_PATH | O_DIRECTORY | O_CLOEXEC)
                                              : -1;
    if (verzeichnis_fd < 0) {
        fehler_text = system_text(errno);
        return false;
    }
    tmp_name = ziel_name + ".XXXXXX";
    int fd = naht("mkostemp zwischen") ? mkostemp(tmp_name.data(), O_CLOEXEC) : -1;
    if (fd < 0) {
        const int e = errno;
        tmp_name.clear();
        zwischen_entfernen();
        if (e == ENAMETOOLONG || e == EACCES || e == EPERM || e == EROFS)
            return an_ort_oeffnen(vorhanden);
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
    const bool gleich =
        (!vorhanden || (naht("fchown zwischen") && fchown(fd, alt.st_uid, alt.st_gid) == 0)) &&
        naht("fchmod zwischen") && fchmod(fd, modus) == 0 && naht("fstat zwischen") &&
        fstat(fd, &neu) == 0 && (neu.st_mode & 07777) == modus;
    if (vorhanden && !gleich) {
        close(fd);
        zwischen_entfernen();
        return an_ort_oeffnen(vorhanden);
    }
    // The temporary was made by its path: it must stand in the directory
    // held, or the rename would look for it elsewhere.
    struct stat dort {};
    errno = 0;
    if ((!gleich && fstat(fd, &neu) != 0) || !naht("fstatat zwischen") ||
        fstatat(verzeichnis_fd, name_im_verzeichnis(tmp_name), &dort, AT_SYMLINK_NOFOLLOW) != 0 ||
        dort.st_dev != neu.st_dev || dort.st_ino != neu.st_ino) {
        fehler_text = system_text(errno ? errno : ESTALE);
        close(fd);
        zwischen_entfernen();
        return false;
    }
    if (!strom_oeffnen(fd, {})) {
        zwischen_entfernen();
        return false;
    }
    return true;
}

// The temporary goes from the directory it was made in.
void Ersatzdatei::zwischen_entfernen() {
    if (!tmp_name.empty() && verzeichnis_fd >= 0)
        unlinkat(verzeichnis_fd, name_im_verzeichnis(tmp_name), 0);
    tmp_name.clear();
    if (verzeichnis_fd >= 0) close(verzeichnis_fd);
    verzeichnis_fd = -1;
}

// The stream over the temporary fd; weitere: where it may move.
bool Ersatzdatei::strom_oeffnen(int fd, std::vector<std::string> weitere) {
    try {
        zw = std::make_unique<Zwischendatei>();
    } catch (...) {
        close(fd);
        throw;
    }
    zw->fd = fd;
    zw->weitere = std::move(weitere);
    cookie_io_functions_t wege{};
    wege.write = &Zwischendatei::schreiben;
    wege.close = &Zwischendatei::schliessen;
    f = fopencookie(zw.get(), "w", wege);
    if (f) return true;
    fehler_text = system_text(errno);
    close(zw->fd);
    zw.reset();
    return false;
}

// The target is opened now, so that a name that does not take new content
// is known before anything is written, and changed only when all is there.
// It is opened for reading too where it may be, to keep its old bytes.
bool Ersatzdatei::an_ort_oeffnen(bool vorhanden) {
    const int art = vorhanden ? 0 : O_CREAT | O_EXCL;
    const int flags = O_NONBLOCK | O_CLOEXEC | art;
    ziel_lesbar = true;
    ziel_fd = naht("open ziel") ? open(ziel_name.c_str(), O_RDWR | flags, 0666) : -1;
    if (ziel_fd < 0 && errno == EACCES) {
        ziel_lesbar = false;
        ziel_fd = naht("open ziel") ? open(ziel_name.c_str(), O_WRONLY | flags, 0666) : -1;
    }
    if (ziel_fd < 0) {
        fehler_text = system_text(errno);
        return false;
    }
    angelegt = !vorhanden;
    struct stat st {};
    if (!naht("fstat ziel") || fstat(ziel_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fehler_text =
            S_ISREG(st.st_mode) || !st.st_mode ? system_text(errno) : "keine regulaere Datei";
        verwerfen_gehalten();
        return false;
    }
    // The new content waits in the temporary directory, which keeps the
    // target's own file system free for the copy of the old bytes; where
    // that is full it moves beside the target.
    std::vector<std::string> orte = {tmp_verzeichnis(), verzeichnis_von(ziel_name)};
    int fd = -1, ursache = 0;
    while (!orte.empty() && fd < 0) {
        fd = namenlos_in(orte.front());
        if (fd < 0 && !ursache) ursache = errno;
        orte.erase(orte.begin());
    }
    if (fd < 0) {
        fehler_text = system_text(ursache);
        verwerfen_gehalten();
        return false;
    }
    if (!strom_oeffnen(fd, std::move(orte))) {
        verwerfen_gehalten();
        return false;
    }
    return true;
}

Ersatzdatei::Ergebnis Ersatzdatei::uebernehmen(bool sync) {
    const Ergebnis e = uebernehmen_gehalten(sync);
    halt.reset(); // a signal that waited acts now, on a whole file
    return e;
}

// The cause of a failed write into the temporary: its own where it had
// one, else what the stream's last call left (an error without a failing
// call of its own is told as EIO).
int Ersatzdatei::schreibursache() const {
    if (zw && zw->fehler) return zw->fehler;
    return errno ? errno : EIO;
}

// Flushes and closes the stream; false with the cause when a write failed.
bool Ersatzdatei::strom_abschliessen(bool sync) {
    errno = 0;
    bool gut = std::fflush(f) == 0 && !std::ferror(f);
    if (!gut) fehler_text = system_text(schreibursache());
    std::fclose(f);
    f = nullptr;
    if (gut && sync && (!naht("fsync zwischen") || fsync(zw->fd) != 0)) {
        fehler_text = system_text(errno);
        gut = false;
    }
    return gut;
}

Ersatzdatei::Ergebnis Ersatzdatei::uebernehmen_gehalten(bool sync) {
    if (!f) return NICHT_GESCHRIEBEN;
    if (ziel_fd >= 0) return an_ort_schreiben(sync);
    bool gut = strom_abschliessen(sync);
    if ((!naht("close zwischen") || close(zw->fd) != 0) && gut) {
        fehler_text = system_text(errno);
        gut = false;
    }
    zw.reset();
    if (gut && pruefung && !pruefung()) {
        fehler_text = abgelehnt_text;
        zwischen_entfernen();
        return ABGELEHNT;
    }
    if (gut && naht("rename zwischen") &&
        renameat(verzeichnis_fd, name_im_verzeichnis(tmp_name), verzeichnis_fd,
                 name_im_verzeichnis(ziel_name)) == 0) {
        tmp_name.clear();
        zwischen_entfernen();
        // After a power cut the name shows the new file, not the old one or
        // none. A directory that cannot say so changes nothing now: the new
        // file has the name for everyone and cannot be taken back.
        if (sync) verzeichnis_sichern(ziel_name);
        return UEBERNOMMEN;
    }
    if (gut) fehler_text = system_text(errno);
    zwischen_entfernen();
    return gut ? NICHT_UMBENANNT : NICHT_GESCHRIEBEN;
}

// A copy of the target's old bytes, on the disk before the first of them
// is written over: beside the target under a hidden name, else in the
// temporary directory under the target's name. It is made under a name
// that says it is not whole yet (".name.alter-inhalt-unvollstaendig-XXXXXX")
// and takes the name that says it holds the old content
// (".name.alter-inhalt-XXXXXX") only once it is whole and synced, its
// directory entry too: a kill at any moment then leaves the old file, the
// new one, or this copy whole under that name. 0, or the cause no copy
// could be made: a failed write there tells more than a directory that
// took none.
int Ersatzdatei::kopie_anlegen(const struct stat& alt) {
    if (!ziel_lesbar) return EACCES;
    const std::string teil = letzter_teil(ziel_name).substr(0, 200);
    const struct {
        std::string anfang;
        bool daneben;
    } orte[] = {{verzeichnis_von(ziel_name) + "/." + teil, true},
                {tmp_verzeichnis() + "/" + teil, false}};
    int anlegen = 0, schreiben = 0;
    for (const auto& ort : orte) {
        std::string werdend = ort.anfang + ".alter-inhalt-unvollstaendig-XXXXXX";
        const int fd = naht("mkostemp kopie") ? mkostemp(werdend.data(), O_CLOEXEC) : -1;
        if (fd < 0) {
            if (!anlegen) anlegen = errno;
            continue;
        }
        std::string fertig = ort.anfang + ".alter-inhalt-" + werdend.substr(werdend.size() - 6);
        errno = 0;
        bool benannt = false;
        if (kopie_zuschneiden(fd, alt, ort.daneben) &&
            bytes_kopieren(ziel_fd, fd, alt.st_size, "pread ziel", "pwrite kopie") &&
            naht("fsync kopie") && fsync(fd) == 0 && (benannt = umbenennen_neu(werdend, fertig)) &&
            verzeichnis_sichern(fertig)) {
            kopie_fd = fd;
            kopie_name.swap(fertig);
            return 0;
        }
        if (!schreiben) schreiben = errno ? errno : EIO;
        close(fd);
        unlink((benannt ? fertig : werdend).c_str());
    }
    return schreiben ? schreiben : anlegen ? anlegen : EIO;
}

void Ersatzdatei::kopie_entfernen() {
    if (kopie_fd >= 0) close(kopie_fd);
    kopie_fd = -1;
    if (!kopie_name.empty()) unlink(kopie_name.c_str());
    kopie_name.clear();
}

// All or nothing: the new size is reserved and the old bytes are copied
// aside, under a name, before the first byte changes; where no copy can be
// made, nothing is written. The new bytes go over the old ones from the
// start and the file is cut to its new length last; the copy puts the old
// bytes back after a failure, and is gone once the new content is whole
// and on the disk. With a pruefung, someone else's change refuses the save
// wherever it is seen, and is never undone: a refusal gives nothing back,
// and our own failure gives back the room and times only while the target
// is still as this save left it.
Ersatzdatei::Ergebnis Ersatzdatei::an_ort_schreiben(bool sync) {
    struct stat alt {};
    Dateistand vorher;               // the target when this save began
    std::optional<Dateistand> eigen; // as the reservation left it, where it was ours alone
    int64_t reserviert = 0;
    bool veraendert = false;
    auto zurueckgeben = [&] {
        belegung_zurueck(alt, reserviert);
        const Dateistand danach = stand_des_deskriptors(ziel_fd);
        if (danach.da) zurueckgegeben.emplace(vorher, danach);
    };
    auto schluss = [&](bool gut, bool abgewiesen = false) {
        if (!gut && veraendert) {
            // The copy stays only where the old bytes could not be put back.
            if (!alt_zurueck(alt.st_size)) {
                fehler_text += " (alter Inhalt nicht wiederhergestellt";
                if (!kopie_name.empty()) fehler_text += ", er steht in " + kopie_name;
                fehler_text += ")";
                kopie_name.clear();
            } else if (!angelegt) {
                zurueckgeben();
            }
        } else if (!gut && !abgewiesen && !angelegt && eigen && !unveraendert(*eigen, vorher) &&
                   unveraendert(stand_des_deskriptors(ziel_fd), *eigen)) {
            zurueckgeben();
        }
        kopie_entfernen();
        // Synced, the content is on the disk: what close could say then
        // changes nothing.
        close(ziel_fd);
        ziel_fd = -1;
        if (zw) close(zw->fd);
        zw.reset();
        if (!gut && angelegt) unlink(ziel_name.c_str());
        angelegt = false;
        loecher.clear();
        return gut ? UEBERNOMMEN : NICHT_GESCHRIEBEN;
    };
    auto fehlschlag = [&](int e) {
        fehler_text = system_text(e);
        return schluss(false);
    };
    auto abgelehnt = [&] {
        schluss(false, true);
        fehler_text = abgelehnt_text;
        return ABGELEHNT;
    };
    if (!strom_abschliessen(false)) return schluss(false);
    if (!naht("fstat ziel") || fstat(ziel_fd, &alt) != 0) return fehlschlag(errno);
    vorher = stand_aus_status(alt);
    const int64_t alt_groesse = alt.st_size;
    const int64_t neu_groesse = zw->laenge;
    if (pruefung && !pruefung()) return abgelehnt();
    loecher = loecher_von(ziel_fd, alt);
    // The reservation moves the target's times, which then hide any change
    // made before it: the target must be as it was up to that moment, and
    // still under the name.
    bool versucht = false, fremd = false;
    const int reservierung = reservieren(ziel_fd, neu_groesse, [&] {
        fremd = !unveraendert(stand_des_deskriptors(ziel_fd), vorher) || !name_zeigt_ziel();
        versucht = !(fremd && pruefung);
        return versucht;
    });
    if (fremd && pruefung) return abgelehnt();
    if (versucht) {
        reserviert = neu_groesse; // also what a failed reservation may have taken
        if (!fremd) eigen = stand_des_deskriptors(ziel_fd);
    }
    if (reservierung != 0 && reservierung != EOPNOTSUPP) return fehlschlag(reservierung);
    if (eigen && !eigen->da) return fehlschlag(eigen->fehler);
    if (alt_groesse > 0)
        if (const int e = kopie_anlegen(alt)) return fehlschlag(e);
    // Our own reservation is the last change the target may show, and the
    // name must still put it there.
    if (pruefung && !(unveraendert(stand_des_deskriptors(ziel_fd), eigen ? *eigen : vorher) &&
                      name_zeigt_ziel()))
        return abgelehnt();
    // The data reach the disk before the old bytes are let go, even without
    // sync: a write error the system reports late, at close, could no longer
    // be undone.
    bool gut =
        bytes_kopieren(zw->fd, ziel_fd, neu_groesse, "pread zwischen", "pwrite ziel", &veraendert);
    if (gut && neu_groesse != alt_groesse) {
        gut = naht("ftruncate ziel") && ftruncate(ziel_fd, neu_groesse) == 0;
        veraendert = true;
    }
    gut = gut && (sync ? naht("fsync ziel") && fsync(ziel_fd) == 0
                       : naht("fdatasync ziel") && fdatasync(ziel_fd) == 0);
    if (!gut) return fehlschlag(errno);
    return schluss(true);
}

// Whether the name the caller gave, links followed, names the target now: a
// link pointed elsewhere or a file put under the name is another file.
bool Ersatzdatei::name_zeigt_ziel() const {
    return gleiche_kennung(stand_von(name), stand_des_deskriptors(ziel_fd));
}

void Ersatzdatei::stand_nachfuehren(Dateistand& bekannt) const {
    if (zurueckgegeben && unveraendert(bekannt, zurueckgegeben->first))
        bekannt = zurueckgegeben->second;
}

// The old content and length back after a failed write in place.
bool Ersatzdatei::alt_zurueck(int64_t alt_groesse) {
    if (alt_groesse > 0 && kopie_fd < 0) return false;
    return bytes_kopieren(kopie_fd, ziel_fd, alt_groesse, "pread kopie", "pwrite ziel") &&
           naht("ftruncate ziel") && ftruncate(ziel_fd, alt_groesse) == 0 && naht("fsync ziel") &&
           fsync(ziel_fd) == 0;
}

// After our own failed save, the file holding its old bytes and nothing
// but this save's changes: it gets back the room it had, no more (the
// reservation past its end, the holes it had filled), and its modification
// time, as nothing in it changed. Where the file system cannot give room
// back, it keeps it; the bytes are right either way.
void Ersatzdatei::belegung_zurueck(const struct stat& alt, int64_t reserviert) {
    constexpr int loch = FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE;
    if (reserviert > alt.st_size) {
        // Some file systems free what lies past the end on a cut to the same
        // length, others only when a hole is punched there.
        (void)!fallocate(ziel_fd, loch, alt.st_size, reserviert - alt.st_size);
        (void)!ftruncate(ziel_fd, alt.st_size);
    }
    for (const auto& [anfang, ende] : loecher)
        (void)!fallocate(ziel_fd, loch, anfang, ende - anfang);
    const struct timespec zeiten[2] = {{0, UTIME_OMIT}, alt.st_mtim};
    (void)!futimens(ziel_fd, zeiten);
}

void Ersatzdatei::verwerfen() {
    verwerfen_gehalten();
    halt.reset();
}

void Ersatzdatei::verwerfen_gehalten() {
    if (f) std::fclose(f);
    f = nullptr;
    if (zw && zw->fd >= 0) close(zw->fd);
    zw.reset();
    zwischen_entfernen();
    if (ziel_fd >= 0) {
        close(ziel_fd);
        if (angelegt) unlink(ziel_name.c_str());
    }
    ziel_fd = -1;
    angelegt = false;
    kopie_entfernen();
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
    if (!enthaelt(k)) dateien.push_back(k);
}

bool Lesedateien::enthaelt(const Kennung& k) const {
    for (const Kennung& d : dateien)
        if (d.geraet == k.geraet && d.inode == k.inode) return true;
    return false;
}

bool Lesedateien::enthaelt(const std::string& name) const {
    struct stat st {};
    if (dateien.empty() || name.empty() || !status_folgend(name, st)) return false;
    return enthaelt(Kennung{uint64_t(st.st_dev), uint64_t(st.st_ino)});
}

bool Lesedateien::enthaelt(std::FILE* f) const {
    struct stat st {};
    if (dateien.empty() || !status_offen(f, st)) return false;
    return enthaelt(Kennung{uint64_t(st.st_dev), uint64_t(st.st_ino)});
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
