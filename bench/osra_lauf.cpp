// Benchmark driver: runs an Ostrivo program file over an input file (or none)
// into an output file, the way the dispatcher fills the Parameter.
// usage: osra_lauf PROGRAMM EINGABE|- AUSGABE
#include "osra/interpreter.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: osra_lauf PROGRAMM EINGABE|- AUSGABE\n";
        return 2;
    }
    std::ifstream pf(argv[1], std::ios::binary);
    std::string programm((std::istreambuf_iterator<char>(pf)), std::istreambuf_iterator<char>());
    Parameter p;
    std::ostringstream prot;
    if (std::string(argv[2]) != "-") p.ein = std::fopen(argv[2], "rb");
    p.aus = std::fopen(argv[3], "wb");
    if (!p.aus) return 2;
    p.protokoll = &prot;
    p.steuerstring = programm.c_str();
    int status = Interpreter().run(p);
    if (p.ein) std::fclose(p.ein);
    std::fclose(p.aus);
    std::cerr << prot.str();
    return status;
}
