// The run's input as one cursor ("src/osra"): the main loop, next, titel, POS
// and the record words all read through it, so its position is the one truth
// about where the input stands. A file is streamed through a reused buffer
// of our own and a line is copied once, from that buffer into its text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <string>

class Eingabe {
public:
    enum Status { GELESEN = 0, ENDE = 1, FEHLER = 2 };

    // A new source (a file before a stream); the buffer starts empty at the
    // file's current position.
    void setzen(FILE* datei, std::istream* strom);
    bool hat_datei() const { return datei != nullptr; }
    bool hat_quelle() const { return datei || strom; }

    // The next line into out, ended by exactly one "\n" (a CR before the LF,
    // or at the very end, is dropped). ENDE: nothing left, out empty.
    Status zeile(std::string& out);
    // As zeile, but out keeps its text at the end and after a read error; a
    // line that is not wholly in the buffer is gathered in hilf first.
    Status zeile_ersetzen(std::string& out, std::string& hilf);
    // Up to n bytes into out, taken as they are; ENDE when fewer than n came.
    Status block(std::string& out, size_t n);

    // Offset of the next unread byte: the file position the reads have
    // reached, or the stream's own position.
    int64_t position() const;
    // Moves to an absolute file offset; false when there is no file or the
    // seek fails.
    bool suchen(int64_t pos);
    // A read has run into the end since the last seek (or there is no input).
    bool am_ende() const;

private:
    bool nachladen(); // false at the end or after a read error (then fehler)
    // The next line into out (replaced) when it is wholly in the buffer.
    bool ganze_zeile(std::string& out);

    FILE* datei = nullptr;
    std::istream* strom = nullptr;
    // Not value-initialised: a small input touches only the pages it fills.
    std::unique_ptr<char[]> puffer;
    size_t anfang = 0, ende = 0; // unread bytes are puffer[anfang, ende)
    int64_t basis = 0;           // file offset of puffer[0]
    bool ende_erreicht = false;
    bool fehler = false;
};
