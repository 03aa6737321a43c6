// Runs RECSORT or TITSORT from the command line for the benchmark:
// sort_driver recsort|titsort CONTROL INPUT OUTPUT; the protocol goes to stderr.
#include "eigene_datei.h"
#include "parameter.h"
#include "platform/signale.h"
#include "sort.h"
#include "speicherwache.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    signale_einrichten();
    // argv[1] must be exactly recsort or titsort; anything else prints the usage and exits with 2.
    if (argc != 5 ||
        (std::strcmp(argv[1], "recsort") != 0 && std::strcmp(argv[1], "titsort") != 0)) {
        std::fprintf(stderr, "usage: sort_driver recsort|titsort CONTROL INPUT OUTPUT\n");
        return 2;
    }
    Parameter p;
    std::ostringstream prot;
    EigeneDatei ein(std::fopen(argv[3], "rbe")), aus(std::fopen(argv[4], "wbe"));
    if (!ein || !aus) {
        std::fprintf(stderr, "sort_driver: cannot open the files\n");
        return 2;
    }
    p.ein = ein.get();
    p.aus = aus.get();
    p.protokoll = &prot;
    p.steuerstring = argv[2];
    const bool recsort = std::strcmp(argv[1], "recsort") == 0;
    // bewacht_laufen gets a label and a number that depend on the module; a memory failure during
    // the run lands in the protocol and is not a crash.
    int status = bewacht_laufen(&prot, "src\\sort", recsort ? 187 : 297, " malloc fehler \n", [&] {
        Sort s;
        return recsort ? s.recsort(p) : s.titsort(p);
    });
    // Input is closed first. A failed close of the output, for example a failed final flush, turns
    // any status into 1.
    ein.reset();
    if (!schliessen(aus)) status = 1;
    // The protocol goes to stderr only after both files are closed, so it includes the module's
    // own messages.
    std::cerr << prot.str();
    return status;
}
