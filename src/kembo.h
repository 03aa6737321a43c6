// The record editor engine ("src\kembo"): indexes a file of title records by
// identifier and parent, moves between them, searches them with selection
// expressions, keeps changes in memory and writes the whole file anew.
// Plain C++: the window hands it two panes through the narrow KemboSicht.
#pragma once

#include "fremdaenderung.h"
#include "platform/dateistand.h"
#include "recordreader.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Fingerabdruck;
class Select;
struct SelNode;

// A pane the engine writes to; the window implements it over a plain-text
// editor, decoding the bytes as UTF-8.
class KemboSicht {
public:
    virtual ~KemboSicht() = default;
    // Appends text as a new paragraph.
    virtual void anhaengen(std::string_view text) = 0;
    virtual void leeren() = 0;
};

class Kembo {
public:
    // One entry of the index. A file record has pos >= 0, a record held in
    // memory a text; entry 0, free and deleted entries have neither.
    struct Eintrag {
        int64_t pos = -1;
        std::unique_ptr<std::string> text;
        int32_t id = -1;
        int32_t vater = -1;
        // A file record's text as it was read: what is read at pos later
        // must give the same, or someone else changed the file there.
        uint64_t abdruck = 0;
    };

    Kembo();
    ~Kembo();
    Kembo(const Kembo&) = delete;
    Kembo& operator=(const Kembo&) = delete;

    KemboSicht* log = nullptr;     // protocol pane: every message
    KemboSicht* ausgabe = nullptr; // output pane: the family listings

    std::string id_kat = "000 ";
    std::string link_kat = "\n013 ";
    std::string ein_name;
    std::string aus_name;
    std::string text;
    std::string ausdruck;
    int32_t id = 0;
    int32_t nr = 0;
    std::vector<Eintrag> index;
    int32_t anzahl = 0;
    int32_t kapazitaet = 0;
    // The next write goes over the open file although someone else changed
    // it since it was read; taken by that write, whatever comes of it.
    bool trotzdem = false;
    // The last write was refused only because someone else changed the open
    // file since it was read: with trotzdem it would go through.
    bool fremd_geaendert = false;
    // What that change was, for the question.
    Fremdaenderung fremd;
    // For tests: called while a write is under way, once the new content is
    // made and just before it takes the target's place, where another
    // program's change races the write.
    std::function<void()> vor_uebernahme;

    // 0: ein_name is open, indexed, its first record (if any) current.
    // 1: failure (also a read error); the file, index and changes open
    // before stay.
    int32_t open();
    // out := the text of entry n, valid until the next read. 0 found, 1 not.
    int32_t record(int32_t n, std::string_view& out);
    int32_t getnr(int32_t n);
    int32_t getid(int32_t i);
    int32_t vater();
    int32_t kinder();
    int32_t geschwister();
    int32_t suche();
    // A refused upd changes no entry, nor id and nr.
    int32_t upd();
    // The records in use, then the bytes from a stop at an empty line on.
    // Over the open file only while nobody else changed it since it was
    // read (or written by us), unless trotzdem, also when the change comes
    // during the write; never with a file record that is no longer what
    // was read at its offset (217, the changes stay in memory).
    int32_t write();

    int32_t cmp_id(const Eintrag& a, const Eintrag& b) const;
    int32_t cmp_vater(const Eintrag& a, const Eintrag& b) const;

    // True once a file was opened; the index then describes it.
    bool offen() const { return ein != nullptr; }

private:
    class Meldungen;
    struct Indexbau;

    int32_t id_von(std::string_view satz) const;
    bool link_von(std::string_view satz, int32_t& p) const;
    int32_t erster_mit_id(int32_t i) const;
    // halt: the offset of an empty line where reading stopped, with bytes
    // behind it, else -1.
    void index_uebernehmen(FILE* datei, std::vector<Eintrag>& eintraege, int64_t saetze,
                           int64_t halt);
    void index_nachfuehren(const std::vector<int64_t>& neue_pos,
                           std::vector<std::pair<int32_t, std::string>>& behalten,
                           int64_t neuer_rest);
    bool haelt_satz(int32_t n) const;
    int32_t datei_satz(int32_t n, Meldungen* m);
    int32_t nicht_mehr_da(int32_t n, Meldungen* m);
    int32_t rest_kopieren(FILE* aus, Fingerabdruck& ganz, bool& schreib_gut, Meldungen& m);
    int32_t lese_fehler(Meldungen& m);
    void frisch_lesen();
    int32_t fremd_am_ort(Meldungen& m, const std::string& was);

    RecordReader reader;
    RecordReader speicher_satz; // a record held in memory, as the matcher reads records
    std::unique_ptr<Select> select;
    std::unique_ptr<SelNode> baum;
    FILE* ein = nullptr;
    std::string ein_offen;     // name of the open file; ein_name may name a failed open since
    int64_t rest_ab = -1;      // offset of an empty line where reading stopped, with bytes behind
    uint64_t rest_abdruck = 0; // the bytes from rest_ab to the end, as read
    // The open file under its name as read or last written by us, and a
    // fingerprint of all its bytes then.
    Namensstand stand_offen;
    uint64_t abdruck_offen = 0;
    // What the name reached when the last write was refused: a forced write
    // goes where the question said, and asks again after a change since.
    std::optional<Namensstand> gefragt;
};
