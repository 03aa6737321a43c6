// POSIX form of the directory layer: opendir/readdir, lstat, statx for the
// birth time, utimensat with nanoseconds.
#include "platform/dateisystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool ist_regulaere_datei(FILE* f) {
    struct stat st {};
    return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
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

bool Ersatzdatei::oeffnen(const std::string& ziel) {
    verwerfen();
    ziel_name = ziel;
    tmp_name = ziel + ".XXXXXX";
    int fd = mkstemp(tmp_name.data());
    if (fd < 0) return false;
    struct stat alt {};
    mode_t modus;
    if (stat(ziel.c_str(), &alt) == 0) {
        modus = alt.st_mode & 07777;
    } else {
        mode_t maske = umask(0);
        umask(maske);
        modus = 0666 & ~maske;
    }
    fchmod(fd, modus);
    f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(tmp_name.c_str());
        return false;
    }
    return true;
}

Ersatzdatei::Ergebnis Ersatzdatei::uebernehmen(bool sync) {
    if (!f) return NICHT_GESCHRIEBEN;
    bool gut = std::fflush(f) == 0;
    gut = gut && (!sync || fsync(fileno(f)) == 0);
    gut = std::fclose(f) == 0 && gut;
    f = nullptr;
    if (gut && std::rename(tmp_name.c_str(), ziel_name.c_str()) == 0) return UEBERNOMMEN;
    unlink(tmp_name.c_str());
    return gut ? NICHT_UMBENANNT : NICHT_GESCHRIEBEN;
}

void Ersatzdatei::verwerfen() {
    if (!f) return;
    std::fclose(f);
    f = nullptr;
    unlink(tmp_name.c_str());
}
