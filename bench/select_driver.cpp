// Runs RECSEL or TITSEL from the command line for the benchmarks.
// Usage: select_driver recsel|titsel CONTROL INPUT OUTPUT; the protocol goes
// to stderr, the module status is the exit code.
#include "select.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 5 || (std::strcmp(argv[1], "recsel") != 0 && std::strcmp(argv[1], "titsel") != 0)) {
        std::fprintf(stderr, "usage: select_driver recsel|titsel CONTROL INPUT OUTPUT\n");
        return 2;
    }
    Parameter p;
    p.ein = std::fopen(argv[3], "rb");
    p.aus = std::fopen(argv[4], "wb");
    if (!p.ein || !p.aus) {
        std::perror(p.ein ? argv[4] : argv[3]);
        return 2;
    }
    std::ostringstream prot;
    p.protokoll = &prot;
    p.steuerstring = argv[2];
    Select sel;
    int status = std::strcmp(argv[1], "recsel") == 0 ? sel.recsel(p) : sel.titsel(p);
    std::fclose(p.ein);
    if (std::fclose(p.aus) != 0) status = 1;
    std::cerr << prot.str();
    return status;
}
