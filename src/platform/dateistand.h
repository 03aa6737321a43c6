// What a file was when it was read: which file (device, inode), its size,
// its modification time and its status-change time to the nanosecond, so
// that a writer can tell whether someone else changed or replaced it since.
// The modification time can be set back (touch -d, cp -p, rsync -t); the
// status-change time cannot. And where a name puts its file,
// so that a target can be told to be that file after the file under the
// name was replaced. Names are byte strings up to their first NUL byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct stat;

struct Dateistand {
    bool da = false; // false: the status could not be read (fehler says why)
    int fehler = 0;  // errno of the failed status
    uint64_t geraet = 0;
    uint64_t inode = 0;
    int64_t groesse = 0;
    int64_t mtime_s = 0;
    int64_t mtime_ns = 0;
    int64_t ctime_s = 0;
    int64_t ctime_ns = 0;
};

// The open file f.
Dateistand stand_von(std::FILE* f);
// What the name names now, links followed.
Dateistand stand_von(const std::string& name);
// The open descriptor fd, and a status read before, for the file layer's
// own descriptors.
Dateistand stand_des_deskriptors(int fd);
Dateistand stand_aus_status(const struct stat& st);
// Whether both are one file.
bool gleiche_kennung(const Dateistand& a, const Dateistand& b);
// One file with one size, modification and status-change time; nothing
// read is unlike everything.
bool unveraendert(const Dateistand& a, const Dateistand& b);
// The same for a name: a file that was not there and is not there now was
// not changed either.
bool wie_zuvor(const Dateistand& a, const Dateistand& b);

// The directory (device, inode) a name puts its file in and the file's own
// name there, links of the last part followed: two names with one place
// name the same file, whichever file is there now or none.
struct Dateiort {
    bool da = false; // false: the directory could not be asked
    uint64_t geraet = 0;
    uint64_t inode = 0;
    std::string name;
};

Dateiort ort_von(const std::string& pfad);
bool gleicher_ort(const Dateiort& a, const Dateiort& b);

// What a name reaches: the place and the file its links lead to, and the
// path they lead to there (where a directory on the way is a link, the
// path without links), for a message that says where it points.
struct Namensstand {
    Dateistand stand;
    Dateiort ort;
    std::string pfad;
};

Namensstand namensstand_von(const std::string& name);
// Where the name leads now, with the file as it was read through it.
Namensstand namensstand_von(const std::string& name, const Dateistand& gelesen);
// A write to name, which reaches jetzt, goes over the file that was read
// through gelesen_name as gelesen: it is that name, a name that reaches the
// same place now or reached it then, or that very file under another name.
bool ueber_gelesener(const std::string& name, const Namensstand& jetzt,
                     const std::string& gelesen_name, const Namensstand& gelesen);
