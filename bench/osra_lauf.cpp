// Benchmark driver: runs an Ostrivo program file over an input file (or none)
// into an output file, the way the dispatcher fills the Parameter.
// usage: osra_lauf PROGRAMM EINGABE|- AUSGABE
#include "eigene_datei.h"
#include "osra/interpreter.h"
#include "platform/signale.h"
#include "speicherwache.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

int main(int argc, char** argv) {
    signale_einrichten();
    if (argc != 4) {
        std::cerr << "usage: osra_lauf PROGRAMM EINGABE|- AUSGABE\n";
        return 2;
    }
    std::ifstream pf(argv[1], std::ios::binary);
    std::string programm((std::istreambuf_iterator<char>(pf)), std::istreambuf_iterator<char>());
    Parameter p;
    std::ostringstream prot;
    EigeneDatei ein(std::string(argv[2]) != "-" ? std::fopen(argv[2], "rbe") : nullptr);
    EigeneDatei aus(std::fopen(argv[3], "wbe"));
    if (!aus) return 2;
    p.ein = ein.get();
    p.aus = aus.get();
    p.protokoll = &prot;
    p.steuerstring = programm.c_str();
    int status = bewacht_laufen(&prot, "src/osra", 376, " kein Speicher\n",
                                [&] { return Interpreter().run(p); });
    // A program may have named other files (EIN, AUS): the run's own.
    if (p.ein != ein.get() && p.ein) std::fclose(p.ein);
    if (p.aus != aus.get() && p.aus && p.aus != stdout && p.aus != p.ein) std::fclose(p.aus);
    ein.reset();
    if (!schliessen(aus)) status = 1;
    std::cerr << prot.str();
    return status;
}
