// Runs CHARCON, RECCON, MUSCON or ADDSUB on files from the command line, so
// bench/convert.sh can time them beside tr, sed, iconv and tail.
// Usage: convert_driver TOOL CONTROL INPUT OUTPUT [TYP [INVERS]]
// (CONTROL "@name" reads the control string from a file.)
#include "addsub.h"
#include "charcon.h"
#include "convert.h"
#include "eigene_datei.h"
#include "platform/signale.h"
#include "speicherwache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    signale_einrichten();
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
    EigeneDatei ein(std::fopen(argv[3], "rbe")), aus(std::fopen(argv[4], "wbe"));
    if (!ein || !aus) {
        std::perror("fopen");
        return 2;
    }
    p.ein = ein.get();
    p.aus = aus.get();
    p.protokoll = &prot;
    p.steuerstring = steuer.c_str();
    if (argc > 5) p.typ = std::atoi(argv[5]);
    if (argc > 6) p.invers = std::atoi(argv[6]);

    // Label and number of a memory failure, as the window reports them.
    int status = 1;
    if (tool == "charcon") {
        status = bewacht_laufen(&prot, "src\\charcon", 218, " malloc fehler\n",
                                [&] { return charcon(p); });
    } else if (tool == "reccon") {
        status = bewacht_laufen(&prot, "src\\convert", 687, " malloc fehler\n",
                                [&] { return Convert().reccon(p); });
    } else if (tool == "muscon") {
        status = bewacht_laufen(&prot, "src\\convert", 689, " malloc fehler\n",
                                [&] { return Convert().muscon(p); });
    } else if (tool == "addsub") {
        status = bewacht_laufen(&prot, "src\\addsub", 151, " malloc fehler\n",
                                [&] { return Addsub().addsub(p); });
    }
    ein.reset();
    if (!schliessen(aus)) status = 1;
    std::cerr << prot.str();
    return status;
}
