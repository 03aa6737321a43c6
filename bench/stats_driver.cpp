// Runs one statistics tool from the command line, the way the dispatcher
// does: stats_driver TOOL CONTROL INPUT OUTPUT (OUTPUT "-": the temporary
// output stream, discarded). The protocol goes to standard error.
#include "charsta.h"
#include "hexdump.h"
#include "recsta.h"
#include "utfsta.h"
#include "wortsta.h"
#include "zeilen.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: %s charsta|utfsta|katsta|recsta|hexdump|wortsta|kopieren "
                     "CONTROL INPUT OUTPUT\n",
                     argv[0]);
        return 2;
    }
    struct {
        const char* name;
        int (*entry)(Parameter&);
    } const tools[] = {{"charsta", charsta},         {"utfsta", utfsta},   {"katsta", katsta},
                       {"recsta", recsta},           {"hexdump", hexdump}, {"wortsta", wortsta},
                       {"kopieren", zeilen_kopieren}};
    int (*entry)(Parameter&) = nullptr;
    for (const auto& t : tools)
        if (std::strcmp(t.name, argv[1]) == 0) entry = t.entry;
    if (!entry) return 2;

    Parameter p;
    std::ostringstream prot, temp;
    p.protokoll = &prot;
    p.steuerstring = argv[2];
    p.ein = std::fopen(argv[3], "rb");
    if (!p.ein) return 2;
    if (std::strcmp(argv[4], "-") == 0) {
        p.aus_stream = &temp;
    } else {
        p.aus = std::fopen(argv[4], "wb");
        if (!p.aus) return 2;
    }
    int status = entry(p);
    std::fclose(p.ein);
    if (p.aus && p.aus != stdout) std::fclose(p.aus);
    std::cerr << prot.str();
    return status;
}
