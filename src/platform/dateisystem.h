// Directory listings, the status of an entry and its modification time, for
// the interpreter's directory words. Paths are byte strings up to their
// first NUL byte; links are never followed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

enum DateiArt : uint32_t {
    ART_UNLESBAR = 0, // the status could not be read
    ART_DATEI = 1,
    ART_VERZEICHNIS = 2,
    ART_ANDERES = 3, // links, devices, pipes, sockets
};

struct DateiStatus {
    uint32_t art = ART_UNLESBAR;
    int64_t mtime_s = 0;
    int64_t mtime_ns = 0;
    // Birth time where the file system keeps one, else the change time.
    int64_t erstellt = 0;
};

// The entry itself, not what a link points to. With mit_erstellt false the
// birth time is not asked for (erstellt is then the change time).
DateiStatus status_lesen(const std::string& pfad, bool mit_erstellt);
// Sets the modification time of the entry (not a link's target) and keeps
// its access time; false when that failed.
bool mtime_setzen(const std::string& pfad, int64_t sekunden, int64_t nanosekunden);
// The local time of a file time; false when it has none.
bool ortszeit_von(int64_t sekunden, std::tm& tm);
// The open file is a regular file: no directory, device, pipe or socket,
// whose size a seek does not tell.
bool ist_regulaere_datei(FILE* f);

// One open listing of a directory, closed with the object. Names come in
// the order the file system returns them, "." and ".." among them.
class Verzeichnisliste {
public:
    Verzeichnisliste() = default;
    ~Verzeichnisliste() { schliessen(); }
    Verzeichnisliste(const Verzeichnisliste&) = delete;
    Verzeichnisliste& operator=(const Verzeichnisliste&) = delete;

    bool oeffnen(const std::string& pfad);
    bool offen() const { return dir != nullptr; }
    // The next name; false at the end of the listing (or when not open).
    bool naechster(std::string& name);
    void schliessen();

private:
    void* dir = nullptr;
};

// A file written beside `ziel` that takes its place only when every byte is
// out: a failed write leaves the old file whole. The new file gets the old
// one's mode, or the mode a new file would get. Dropped without
// `uebernehmen`, the temporary is removed.
class Ersatzdatei {
public:
    Ersatzdatei() = default;
    ~Ersatzdatei() { verwerfen(); }
    Ersatzdatei(const Ersatzdatei&) = delete;
    Ersatzdatei& operator=(const Ersatzdatei&) = delete;

    // False when no temporary could be made beside ziel.
    bool oeffnen(const std::string& ziel);
    FILE* datei() const { return f; }
    // Flushes (with sync true also to the disk), closes and renames. On a
    // failure the temporary is gone and the old file untouched.
    enum Ergebnis { UEBERNOMMEN, NICHT_GESCHRIEBEN, NICHT_UMBENANNT };
    Ergebnis uebernehmen(bool sync);
    void verwerfen();

private:
    FILE* f = nullptr;
    std::string ziel_name;
    std::string tmp_name;
};
