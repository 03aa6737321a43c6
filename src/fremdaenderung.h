// What another program made of a file since we read it through a name: the
// words a refusal and the window's question use, and whether any byte under
// the name differs from what was read (a bare touch changes none).
#pragma once

#include "platform/dateistand.h"

#include <cstdint>
#include <cstdio>
#include <string>

class Fingerabdruck;

struct Fremdaenderung {
    // For the message: "Größe 80 statt 63", "zeigt jetzt auf 'x'", ...
    std::string was;
    // The name leads to another file at another place now: the path it
    // leads to, where a forced write goes.
    std::string wohin;
    // The bytes under the name are not those read: writing loses them.
    bool bytes = true;
    // The name reaches no file now: writing makes it anew.
    bool weg = false;
};

// gelesen: the file as read (or last written by us) through the name;
// jetzt: what the name reaches now. groesse and abdruck: the bytes read.
Fremdaenderung fremdaenderung(const Namensstand& gelesen, const Namensstand& jetzt,
                              const std::string& name, int64_t groesse, uint64_t abdruck);

// Whether the file under name now holds groesse bytes with this
// fingerprint; false when it cannot be read.
bool gleiche_bytes(const std::string& name, int64_t groesse, uint64_t abdruck);

// The bytes of f from offset ab to its end, fed to fa (and to ganz) and,
// with aus, copied there. 0 done; 1 a read error; 2 a write error.
int bytes_durchgehen(std::FILE* f, int64_t ab, Fingerabdruck& fa, Fingerabdruck* ganz,
                     std::FILE* aus);
