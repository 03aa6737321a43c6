// POSIX form of the file state: fstat and stat; the links of a name's last
// part followed as the directory layer follows them.
#include "platform/dateistand.h"
#include "platform/dateisystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Dateistand stand_aus(int ergebnis, const struct stat& st) {
    Dateistand s;
    if (ergebnis != 0) {
        s.fehler = errno;
        return s;
    }
    s.da = true;
    s.geraet = uint64_t(st.st_dev);
    s.inode = uint64_t(st.st_ino);
    s.groesse = int64_t(st.st_size);
    s.mtime_s = int64_t(st.st_mtim.tv_sec);
    s.mtime_ns = int64_t(st.st_mtim.tv_nsec);
    s.ctime_s = int64_t(st.st_ctim.tv_sec);
    s.ctime_ns = int64_t(st.st_ctim.tv_nsec);
    return s;
}

// The name a chain of links ends at; a link that cannot be read ends the
// chain where it stands.
std::string ohne_links(const std::string& pfad) {
    std::string ziel;
    return link_aufloesen(pfad.c_str(), ziel) ? ziel : pfad.c_str();
}

} // namespace

Dateistand stand_von(std::FILE* f) {
    struct stat st {};
    if (!f) {
        errno = EBADF;
        return stand_aus(-1, st);
    }
    return stand_des_deskriptors(fileno(f));
}

Dateistand stand_des_deskriptors(int fd) {
    struct stat st {};
    return stand_aus(fstat(fd, &st), st);
}

Dateistand stand_aus_status(const struct stat& st) {
    return stand_aus(0, st);
}

Dateistand stand_von(const std::string& name) {
    struct stat st {};
    return stand_aus(stat(name.c_str(), &st), st);
}

bool gleiche_kennung(const Dateistand& a, const Dateistand& b) {
    return a.da && b.da && a.geraet == b.geraet && a.inode == b.inode;
}

bool unveraendert(const Dateistand& a, const Dateistand& b) {
    return gleiche_kennung(a, b) && a.groesse == b.groesse && a.mtime_s == b.mtime_s &&
           a.mtime_ns == b.mtime_ns && a.ctime_s == b.ctime_s && a.ctime_ns == b.ctime_ns;
}

bool wie_zuvor(const Dateistand& a, const Dateistand& b) {
    return unveraendert(a, b) || (!a.da && !b.da);
}

Dateiort ort_von(const std::string& pfad) {
    Dateiort o;
    const std::string ziel = ohne_links(pfad);
    o.name = letzter_teil(ziel);
    struct stat st {};
    if (o.name.empty() || stat(verzeichnis_von(ziel).c_str(), &st) != 0) return o;
    o.da = true;
    o.geraet = uint64_t(st.st_dev);
    o.inode = uint64_t(st.st_ino);
    return o;
}

bool gleicher_ort(const Dateiort& a, const Dateiort& b) {
    return a.da && b.da && a.geraet == b.geraet && a.inode == b.inode && a.name == b.name;
}

Namensstand namensstand_von(const std::string& name, const Dateistand& gelesen) {
    Namensstand n;
    n.stand = gelesen;
    n.ort = ort_von(name);
    n.pfad = ohne_links(name);
    // Only the last part's links changed nothing: a directory on the way
    // may be one, and the path without any link tells where the name leads.
    if (n.pfad == name.c_str()) {
        std::unique_ptr<char, decltype(&std::free)> echt(
            realpath(verzeichnis_von(n.pfad).c_str(), nullptr), &std::free);
        if (echt) n.pfad = std::string(echt.get()) + "/" + letzter_teil(n.pfad);
    }
    return n;
}

Namensstand namensstand_von(const std::string& name) {
    return namensstand_von(name, stand_von(name));
}

bool ueber_gelesener(const std::string& name, const Namensstand& jetzt,
                     const std::string& gelesen_name, const Namensstand& gelesen) {
    return name == gelesen_name || gleicher_ort(jetzt.ort, ort_von(gelesen_name)) ||
           gleicher_ort(jetzt.ort, gelesen.ort) || gleiche_kennung(jetzt.stand, gelesen.stand);
}
