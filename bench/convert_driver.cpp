// Runs CHARCON, RECCON, MUSCON or ADDSUB on files from the command line, so
// bench/convert.sh can time them beside tr, sed, iconv and tail.
// Usage: convert_driver TOOL CONTROL INPUT OUTPUT [TYP [INVERS]]
// (CONTROL "@name" reads the control string from a file.)
#include "addsub.h"
#include "charcon.h"
#include "convert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: convert_driver charcon|reccon|muscon|addsub CONTROL INPUT "
                             "OUTPUT [TYP [INVERS]]\n");
        return 2;
    }
    std::string tool = argv[1], steuer = argv[2];
    if (!steuer.empty() && steuer[0] == '@') {
        std::ifstream f(steuer.substr(1), std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        steuer = s.str();
    }
    Parameter p;
    std::ostringstream prot;
    p.ein = std::fopen(argv[3], "rb");
    p.aus = std::fopen(argv[4], "wb");
    if (!p.ein || !p.aus) {
        std::perror("fopen");
        return 2;
    }
    p.protokoll = &prot;
    p.steuerstring = steuer.c_str();
    if (argc > 5) p.typ = std::atoi(argv[5]);
    if (argc > 6) p.invers = std::atoi(argv[6]);

    int status = 1;
    if (tool == "charcon") {
        status = charcon(p);
    } else if (tool == "reccon") {
        Convert c;
        status = c.reccon(p);
    } else if (tool == "muscon") {
        Convert c;
        status = c.muscon(p);
    } else if (tool == "addsub") {
        Addsub a;
        status = a.addsub(p);
    }
    std::fclose(p.ein);
    std::fclose(p.aus);
    std::cerr << prot.str();
    return status;
}
