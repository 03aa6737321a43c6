// Runs one statistics tool from the command line, the way the dispatcher
// does: stats_driver TOOL CONTROL INPUT OUTPUT (OUTPUT "-": the temporary
// output stream, discarded). The protocol goes to standard error.
#include "charsta.h"
#include "eigene_datei.h"
#include "hexdump.h"
#include "platform/signale.h"
#include "recsta.h"
#include "speicherwache.h"
#include "utfsta.h"
#include "wortsta.h"
#include "zeilen.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    signale_einrichten();
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: %s charsta|utfsta|katsta|recsta|hexdump|wortsta|kopieren "
                     "CONTROL INPUT OUTPUT\n",
                     argv[0]);
        return 2;
    }
    // Label and number of a memory failure, as the window reports them.
    struct Werkzeug {
        const char* name;
        int (*entry)(Parameter&);
        const char* label;
        long nr;
    };
    static const Werkzeug tools[] = {
        {"charsta", charsta, "src\\charsta", 46},         {"utfsta", utfsta, "src\\utfsta", 50},
        {"katsta", katsta, "src\\recsta", 173},           {"recsta", recsta, "src\\recsta", 140},
        {"hexdump", hexdump, "src\\hexdump", 69},         {"wortsta", wortsta, "src\\wortsta", 85},
        {"kopieren", zeilen_kopieren, "src\\zeilen", 44},
    };
    const Werkzeug* tool = nullptr;
    for (const Werkzeug& t : tools)
        if (std::strcmp(t.name, argv[1]) == 0) tool = &t;
    if (!tool) return 2;

    Parameter p;
    std::ostringstream prot, temp;
    p.protokoll = &prot;
    p.steuerstring = argv[2];
    EigeneDatei ein(std::fopen(argv[3], "rbe")), aus;
    if (!ein) return 2;
    p.ein = ein.get();
    if (std::strcmp(argv[4], "-") == 0) {
        p.aus_stream = &temp;
    } else {
        aus.reset(std::fopen(argv[4], "wbe"));
        if (!aus) return 2;
        p.aus = aus.get();
    }
    int status = bewacht_laufen(&prot, tool->label, tool->nr, " malloc fehler\n",
                                [&] { return tool->entry(p); });
    ein.reset();
    if (!schliessen(aus)) status = 1;
    std::cerr << prot.str();
    return status;
}
