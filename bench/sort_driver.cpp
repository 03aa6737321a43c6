// Runs RECSORT or TITSORT from the command line for the benchmark:
// sort_driver recsort|titsort CONTROL INPUT OUTPUT; the protocol goes to stderr.
#include "parameter.h"
#include "sort.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 5 ||
        (std::strcmp(argv[1], "recsort") != 0 && std::strcmp(argv[1], "titsort") != 0)) {
        std::fprintf(stderr, "usage: sort_driver recsort|titsort CONTROL INPUT OUTPUT\n");
        return 2;
    }
    Parameter p;
    std::ostringstream prot;
    p.ein = std::fopen(argv[3], "rb");
    p.aus = std::fopen(argv[4], "wb");
    if (!p.ein || !p.aus) {
        std::fprintf(stderr, "sort_driver: cannot open the files\n");
        return 2;
    }
    p.protokoll = &prot;
    p.steuerstring = argv[2];
    Sort s;
    int status = std::strcmp(argv[1], "recsort") == 0 ? s.recsort(p) : s.titsort(p);
    std::fclose(p.ein);
    std::fclose(p.aus);
    std::cerr << prot.str();
    return status;
}
