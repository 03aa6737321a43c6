// The module context: everything one run of a module reads and writes.
// The dispatcher fills it and owns what it points to; a module may only
// replace ein and aus (handing the new handles over to the dispatcher).
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <ostream>

class Lesedateien;

struct Parameter {
    FILE* ein = nullptr;                  // input file, binary, at its start
    FILE* aus = nullptr;                  // output file, binary, empty
    std::istream* ein_stream = nullptr;   // typed input text (UTF-8)
    std::ostream* aus_stream = nullptr;   // temporary output, shown in the output pane
    std::ostream* protokoll = nullptr;    // messages; always present
    const char* steuerstring = nullptr;   // control string, NUL-terminated; always present
    const char* zweite_datei = nullptr;   // name of a second file (tools without a module id)
    const Lesedateien* gelesen = nullptr; // files the run reads besides ein: none is written
    // aus still holds its file's old bytes (the window opened it without
    // emptying it): the interpreter empties it before the first byte it
    // writes there, or at its end, and leaves it whole when the run refused
    // to read it. Every other module gets its output emptied.
    bool aus_ungeleert = false;
    int32_t invers = 0;    // CHARCON: apply the rules right to left
    int32_t termmodus = 0; // interpreter term mode
    int32_t typ = 0;       // fixed conversion type (CHARCON 20..25, CHARSTA 12)
};
