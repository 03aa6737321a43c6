// The directory reader behind an RDIRHANDLE ("src/osra"): one open listing,
// the current entry's path, kind and time text. Shared by the variables that
// hold it; the listing closes when the last one lets go.
#pragma once

#include "osra/werte.h"
#include "platform/dateisystem.h"

#include <string>

struct DirReader : Handle {
    std::string pfad;    // ends in '/' (or the backslash it was given with)
    std::string eintrag; // pfad and the current entry's name
    std::string zeit;    // time text of the current entry, empty before the first
    uint32_t art = 0;    // 0 end of listing, 1 file, 2 directory, 3 anything else
    Verzeichnisliste dir;

    explicit DirReader(const std::string& path);
    // Advances to the next entry; its kind, 0 at the end.
    uint32_t next();
    int close() {
        dir.schliessen();
        return 0;
    }
};
