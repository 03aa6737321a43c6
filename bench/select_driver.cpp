// Runs RECSEL or TITSEL from the command line for the benchmarks.
// Usage: select_driver recsel|titsel CONTROL INPUT OUTPUT; the protocol goes
// to stderr, the module status is the exit code.
#include "eigene_datei.h"
#include "platform/signale.h"
#include "select.h"
#include "speicherwache.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    signale_einrichten();
    if (argc != 5 || (std::strcmp(argv[1], "recsel") != 0 && std::strcmp(argv[1], "titsel") != 0)) {
        std::fprintf(stderr, "usage: select_driver recsel|titsel CONTROL INPUT OUTPUT\n");
        return 2;
    }
    Parameter p;
    EigeneDatei ein(std::fopen(argv[3], "rbe")), aus(std::fopen(argv[4], "wbe"));
    if (!ein || !aus) {
        std::perror(ein ? argv[4] : argv[3]);
        return 2;
    }
    p.ein = ein.get();
    p.aus = aus.get();
    std::ostringstream prot;
    p.protokoll = &prot;
    p.steuerstring = argv[2];
    const bool recsel = std::strcmp(argv[1], "recsel") == 0;
    int status = bewacht_laufen(&prot, "src\\select", recsel ? 238 : 270, " malloc fehler\n", [&] {
        Select sel;
        return recsel ? sel.recsel(p) : sel.titsel(p);
    });
    ein.reset();
    if (!schliessen(aus)) status = 1;
    std::cerr << prot.str();
    return status;
}
