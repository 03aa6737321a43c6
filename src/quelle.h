// The one input source of the modules, as BlockAusgabe is the one sink: a
// file, a descriptor or the typed text streamed through one reused buffer,
// read as blocks, as lines, or as one whole view. It remembers a failed read
// apart from the end of the input; a module asks fehler() before it writes
// its summary. The block size of every input buffer is set here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <string>

#include "platform/lesen.h"

class BlockAusgabe;

// 0 gives the tools back their own block sizes. Nothing in the program sets
// it; the fuzz targets and the unit tests set a tiny block so that short
// inputs cross the block boundaries.
void setze_blockgroesse(size_t n);

// normal (or the size set above), but no more than one byte beyond what is
// left of f from its position when f is a regular file: a run on ten bytes
// touches no megabyte of memory.
size_t blockgroesse(size_t normal, FILE* f);

class Quelle {
public:
    enum Status : int32_t { GELESEN = 0, ENDE = 1, FEHLER = 2 };
    // The carriage-return rule of zeile(): WEG drops one CR before the LF
    // (and one at the very end of the input), BLEIBT keeps every byte.
    enum class Cr { WEG, BLEIBT };
    static constexpr size_t BLOCK = size_t(1) << 20;

    Quelle() = default;
    explicit Quelle(FILE* datei, size_t normal = BLOCK, size_t mindestens = 0) {
        setzen(datei, nullptr, normal, mindestens);
    }
    ~Quelle();
    Quelle(const Quelle&) = delete;
    Quelle& operator=(const Quelle&) = delete;
    Quelle(Quelle&& q) noexcept { tauschen(q); }
    Quelle& operator=(Quelle&& q) noexcept {
        tauschen(q);
        return *this;
    }
    void tauschen(Quelle& q) noexcept;

    // A new source (the file before the stream), read from where it stands;
    // the buffer holds normal bytes (the block size hook applied), at least
    // mindestens. The state of an earlier source is gone.
    void setzen(FILE* datei, std::istream* strom, size_t normal = BLOCK, size_t mindestens = 0);
    // The descriptor read with read(2), past any stdio buffer.
    void setzen(int fd, size_t normal = BLOCK);
    void cr_regel(Cr r) { regel = r; }
    // The reads end once aus has failed a write, as if the input ended there:
    // nothing read after that could reach the output, and an endless input
    // would otherwise be read to its end before the failure is reported.
    // aus must outlive the reads; a new source keeps the binding.
    void an_ausgabe_binden(const BlockAusgabe& aus) { ausgabe = &aus; }
    bool hat_datei() const { return datei != nullptr || fd >= 0; }
    bool hat_quelle() const { return hat_datei() || strom != nullptr; }
    size_t block() const { return groesse; }

    // Blocks: the unread bytes are [daten(), datenende()).
    const char* daten() const { return puffer + lese; }
    const char* datenende() const { return puffer + fuell; }
    // Keeps [behalten, datenende()) at the front of the buffer and reads on
    // behind it; the buffer doubles when the kept bytes fill it. Pointers into
    // the buffer are invalid afterwards. False when nothing new came.
    bool mehr(const char* behalten);
    bool mehr() { return mehr(datenende()); }
    // The bytes before bis are taken.
    void verbrauchen(const char* bis) { lese = static_cast<size_t>(bis - puffer); }
    // No read will bring more: the last one came short, met the end or failed.
    bool zu_ende() const { return erschoepft; }
    // A read has found nothing left since the last seek (or there is no input).
    bool am_ende() const { return leer_gelesen || !hat_quelle(); }
    // A read failed; the input counts as ended there.
    bool fehler() const { return fehlgeschlagen; }
    // Bytes read from the source so far.
    int64_t gelesen() const { return basis + static_cast<int64_t>(fuell) - start; }

    // The next line into out, ended by exactly one "\n" (a last line without
    // one gets it), the CR rule applied. ENDE: nothing left; FEHLER: the read
    // failed; out is empty then.
    Status zeile(std::string& out);
    // As zeile, but out keeps its text at the end and after a read error; a
    // line that is not wholly in the buffer is gathered in hilf first.
    Status zeile_ersetzen(std::string& out, std::string& hilf);
    // Up to n bytes into out, taken as they are; ENDE when fewer than n came.
    Status stueck(std::string& out, size_t n);

    // Offset of the next unread byte in the file (in the text for a stream).
    int64_t position() const { return basis + static_cast<int64_t>(lese); }
    // Moves to an absolute file offset; false when there is no file or the
    // seek fails. The block is sized anew from what is left behind pos: a
    // source set while its file stood at the end would else read a byte a
    // call wherever it goes.
    bool suchen(int64_t pos);
    // Stands at pos: the buffered bytes are kept when pos is the next unread
    // one and nobody moved the file since the last read, else suchen(pos).
    bool stellen(int64_t pos);

    // The whole input from its start in view: a regular file mapped, anything
    // else read into the buffer (a NUL behind the bytes). 0 ok; 1 no memory
    // for it (groesse() then says how much there was); 2 the read failed.
    // wahlfrei: the bytes will be visited in no order.
    int ganz(bool wahlfrei = false);
    const char* ganz_daten() const { return abbild.daten ? abbild.daten : puffer; }
    int64_t ganz_groesse() const { return abbild.daten ? abbild.laenge : ganz_laenge; }

private:
    bool nachladen(size_t behalten_ab);
    size_t lesen(char* ziel, size_t n);
    void bemessen();
    bool wachsen(size_t neu);
    bool ganze_zeile(std::string& out);
    void schnitt(std::string& out) const;

    FILE* datei = nullptr;
    std::istream* strom = nullptr;
    int fd = -1;
    const BlockAusgabe* ausgabe = nullptr;
    Cr regel = Cr::WEG;
    // Not value-initialised: a small input touches only the pages it fills.
    char* puffer = nullptr;
    size_t groesse = 0, kapazitaet = 0;
    size_t normal_groesse = BLOCK, mindest_groesse = 0; // as setzen was asked
    size_t lese = 0, fuell = 0;                         // unread bytes are puffer[lese, fuell)
    int64_t basis = 0;                                  // offset of puffer[0]
    int64_t start = 0;        // offset the source stood at when it was set
    int64_t datei_stand = -1; // the file's own offset after the last read
    bool erschoepft = false;
    bool leer_gelesen = false;
    bool fehlgeschlagen = false;
    Abbild abbild;
    int64_t ganz_laenge = 0;
};
