// Directory listings, the status of an entry and its modification time, for
// the interpreter's directory words (links are not followed there); the
// opening of files and the replacement of a file's content for everyone.
// Paths are byte strings up to their first NUL byte.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dateistand.h"
#include "platform/signale.h"

struct Zwischendatei;
struct stat;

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

// Opening without waiting for a peer, and close-on-exec, so that a command
// the program starts holds none of our files. Names are taken up to their
// first NUL byte; nullptr when the file does not open.
//
// For reading: a FIFO without a writer opens at once and reads as ended;
// once open, reads wait for data as on any stream. nur_regulaer refuses
// anything but a regular file (behind links).
std::FILE* zum_lesen_oeffnen(const std::string& pfad, bool nur_regulaer);
// The same, with the reason of a failure in the system's words (or "keine
// regulaere Datei").
std::FILE* zum_lesen_oeffnen(const std::string& pfad, bool nur_regulaer, std::string& fehler);
// For writing, created with the mode a new file gets, and emptied (with
// leeren false it keeps its bytes until datei_leeren): a FIFO without a
// reader does not open, a device is written as it is.
std::FILE* zum_schreiben_oeffnen(const std::string& pfad, bool leeren = true);
// A regular file opened for writing emptied, its stream at the start;
// anything else is left as it is. False when that failed.
bool datei_leeren(std::FILE* f);
// The file a chain of links ends at (the name itself when it is no link);
// false on a loop or a link that cannot be read (errno says which). The
// system follows 40 links in a row and refuses the 41st; so do we.
bool link_aufloesen(const std::string& pfad, std::string& ziel);
// The directory a file name stands in ("." for a bare name), and the name's
// last part.
std::string verzeichnis_von(const std::string& name);
std::string letzter_teil(const std::string& name);
// The kind of what pfad names behind links (ART_UNLESBAR when nothing).
DateiArt art_des_ziels(const std::string& pfad);
bool ist_regulaer(const std::string& pfad);
bool ist_verzeichnis(const std::string& pfad);
// The size of a regular file; -1 for anything else.
int64_t dateigroesse(std::FILE* f);

// The files one run reads, by device and inode, so that none of them is
// taken as a target of its writing: an output written over a file still
// being read would change the bytes under the reader.
class Lesedateien {
public:
    // An open file, or a named one (links followed); nothing where there is
    // no such file.
    void merken(std::FILE* f);
    void merken(const std::string& name);
    // Whether name (links followed), or the open file f, is one of them.
    bool enthaelt(const std::string& name) const;
    bool enthaelt(std::FILE* f) const;

private:
    struct Kennung {
        uint64_t geraet, inode;
    };
    void merken(const Kennung& k);
    bool enthaelt(const Kennung& k) const;
    std::vector<Kennung> dateien;
};

// The bytes an in-place write moves at once (a block of the write).
constexpr size_t an_ort_block = size_t(1) << 16;

// A seam for tests, by call. It names these calls of a save, "<call>
// <what>" (what: ziel, zwischen, kopie, verzeichnis):
// - oeffnen: "stat ziel", "faccessat ziel"; for a temporary beside the
//   target "open verzeichnis" (the directory it is made in), "mkostemp
//   zwischen", "fchown zwischen", "fchmod zwischen", "fstat zwischen",
//   "fstatat zwischen" (that it stands in that directory); in place "open ziel" (a second time
//   where the target opens for writing only), "fstat ziel", "open zwischen" (again beside the
//   target where the temporary directory takes none) and, where the file system has no unnamed
//   files, "mkostemp zwischen";
// - each write into the temporary, "pwrite zwischen", and where it moves
//   on to the next place because its file system is full, "open zwischen"
//   (or "mkostemp zwischen"), "pread zwischen", "pwrite zwischen";
// - uebernehmen by rename: "fsync zwischen" (with sync), "close zwischen",
//   "rename zwischen", then with sync "open verzeichnis", "fsync
//   verzeichnis";
// - uebernehmen in place: "fstat ziel", "fallocate ziel"; for the copy of
//   the old bytes "mkostemp kopie", "fchown kopie" (twice where the owner
//   cannot be given), "fstat kopie", "fchmod kopie", "pread ziel" and
//   "pwrite kopie" by block, "fsync kopie", "rename kopie", "open
//   verzeichnis", "fsync verzeichnis" (at its second place again from
//   "mkostemp kopie"); then "pread zwischen" and "pwrite ziel" by block,
//   "ftruncate ziel" where the length changes, "fsync ziel" (with sync) or
//   "fdatasync ziel"; after a failed write "pread kopie", "pwrite ziel",
//   "ftruncate ziel", "fsync ziel" put the old bytes back.
// Not named: the status reads that compare the target with a state taken
// before (one that fails refuses or fails the save), the search for holes,
// the file size limit, the links followed to the target, and closing,
// removing and giving back room after a failure or a refusal.
// With a pruefung, another program's change at any call in place up to the
// copy's last "fsync verzeichnis" (or "fallocate ziel" where there is no
// copy) is seen before our first byte; from the "pread zwischen" before
// the first "pwrite ziel" on, or at "rename zwischen", it is not.
// A Schreibnaht meets the nr-th call from now on named aufruf (empty: any
// call). With aktion, that runs there, as another program acting at that
// moment would, and the call goes ahead; else the call fails with fehler,
// or, with signal, the process sends itself that signal there and the call
// goes ahead. Stellen that meet one call all act, the aktion first.
struct Schreibnaht {
    std::string aufruf;
    uint64_t nr = 0;
    int fehler = EIO;
    int signal = 0;
    std::function<void()> aktion = nullptr;
};
// Set with none, the seam is off and counts nothing.
void schreibnaht_setzen(std::vector<Schreibnaht> stellen = {});
// The names of the calls met since the last schreibnaht_setzen, in order
// (the first 100000).
std::vector<std::string> schreibnaht_aufrufe();

// The new content of `ziel`, which takes its place only when every byte is
// out. A link is followed: the file it names gets the content, the link
// stays. Where a temporary beside that file can be made and given the old
// file's owner, group and mode (set-id bits included), it is written and
// renamed over the old file, so a failed write leaves the old file whole.
// Otherwise (a second hard link, a name too long for a temporary, a
// directory we may not write, another owner's file) the content is written
// in place once it is all there, so every name shows it: the new size is
// reserved first and the old bytes are copied to a file beside the target
// (or in the temporary directory), synced, and only then given the name
// that says it holds them; a write that fails puts them back. Where no copy
// can be made, nothing is written, and the file gets back its size,
// allocation and modification time, as long as it is still as this save
// left it: a file someone else changed meanwhile stays as they left it. A
// kill in the middle leaves the old file, the new file or that copy, whole.
// A target the user may not write, or that is not a regular file, is
// refused by oeffnen. Dropped without `uebernehmen`, the content is
// discarded. With sync, a renamed temporary's directory entry is on the
// disk too.
// From oeffnen to the end of uebernehmen or verwerfen the signals that end
// the program wait (Speicherhalt).
class Ersatzdatei {
public:
    Ersatzdatei();
    ~Ersatzdatei();
    Ersatzdatei(const Ersatzdatei&) = delete;
    Ersatzdatei& operator=(const Ersatzdatei&) = delete;

    // False when ziel cannot take new content (fehler() says why).
    bool oeffnen(const std::string& ziel);
    // The stream the content goes into; it has no descriptor of its own.
    std::FILE* datei() const { return f; }
    // Flushes (with sync true also to the disk), closes and puts the content
    // in place. NICHT_UMBENANNT: the temporary could not take the name.
    // After either failure the old file has its old content and length;
    // where even putting the old bytes back failed, the message says so and
    // names the copy that holds them.
    // ABGELEHNT: the check set with pruefung_setzen said no, or in place the
    // target changed under the save; the target is left as the other
    // program left it (in place with the room reserved for the content).
    enum Ergebnis { UEBERNOMMEN, NICHT_GESCHRIEBEN, NICHT_UMBENANNT, ABGELEHNT };
    Ergebnis uebernehmen(bool sync);
    // Asked once more just before the new content takes the file's place:
    // right before the rename, or in place before the target's first change
    // (the reservation moves its times); in place the target must then show
    // no other change up to its first byte written, and the name must still
    // name it. A no leaves the target and everything else as it was. A
    // writer that judged the file by its state checks here that nobody
    // changed it during a write that took seconds.
    void pruefung_setzen(std::function<bool()> p) { pruefung = std::move(p); }
    // After oeffnen: the content goes into the target in place (the file
    // keeps its identity and gets other bytes at every offset).
    bool an_ort() const { return ziel_fd >= 0; }
    void verwerfen();
    // The system's words for the last failure of oeffnen or uebernehmen.
    const std::string& fehler() const { return fehler_text; }
    // After a failed save in place that changed the target and then gave it
    // back (its old bytes, length, room and modification time; its
    // status-change time is new): a state of the target that a caller keeps,
    // where it is the one the target had when this save began, becomes the
    // one the save left, so that the caller's own failed save is not later
    // taken for someone else's change. Any other state stays as it is.
    void stand_nachfuehren(Dateistand& bekannt) const;

private:
    bool oeffnen_gehalten(const std::string& ziel);
    bool strom_oeffnen(int fd, std::vector<std::string> weitere);
    bool an_ort_oeffnen(bool vorhanden);
    Ergebnis uebernehmen_gehalten(bool sync);
    bool strom_abschliessen(bool sync);
    int schreibursache() const;
    Ergebnis an_ort_schreiben(bool sync);
    int kopie_anlegen(const struct stat& alt);
    void kopie_entfernen();
    bool alt_zurueck(int64_t alt_groesse);
    void belegung_zurueck(const struct stat& alt, int64_t reserviert);
    bool name_zeigt_ziel() const;
    void verwerfen_gehalten();
    void zwischen_entfernen();

    std::FILE* f = nullptr;
    std::unique_ptr<Zwischendatei> zw; // the temporary behind f
    std::string name;                  // as the caller gave it
    std::string ziel_name;             // the file behind any links
    std::string tmp_name;              // the temporary beside it; empty when written in place
    // The directory the temporary was made in: it is renamed and removed
    // there, also when a directory on the path is replaced meanwhile.
    int verzeichnis_fd = -1;
    int ziel_fd = -1;         // in place: the target, not changed before uebernehmen
    bool ziel_lesbar = false; // in place: its old bytes can be read for the copy
    bool angelegt = false;    // in place: the target did not exist before
    int kopie_fd = -1;        // in place: the named copy of the old bytes
    std::string kopie_name;
    // in place: the holes of a sparse target, which a failed save fills
    std::vector<std::pair<int64_t, int64_t>> loecher;
    // in place, after a failed save given back: the target before and after
    std::optional<std::pair<Dateistand, Dateistand>> zurueckgegeben;
    std::optional<Speicherhalt> halt;
    std::string fehler_text;
    std::function<bool()> pruefung;
};

// New content for the file named ziel, written by schreiben (false when a
// write failed). A regular file (also behind a link), or a new one, gets it
// through Ersatzdatei, so a failed write leaves the old file whole; a
// device, FIFO or socket is written as it is and never waited for. 0
// written, 1 not to be opened (or the temporary could not take the name),
// 2 a write failed, or ziel is one of the files in gelesen or geschrieben
// (then nothing is written: the run that reads it must not change it, and
// the output the run writes must not be replaced under its writer).
int inhalt_schreiben(const std::string& ziel, const std::function<bool(std::FILE*)>& schreiben,
                     const Lesedateien* gelesen = nullptr,
                     const Lesedateien* geschrieben = nullptr);

// Whether f (or the file named a) and the file named b are one file, links
// followed; false when either cannot be asked.
bool gleiche_datei(FILE* f, const std::string& b);
bool gleiche_datei(const std::string& a, const std::string& b);
// Whether f is open on a regular file.
bool ist_regulaer(FILE* f);
