// Benchmark driver: runs an Ostrivo program file over an input file (or none)
// into an output file, the way the dispatcher fills the Parameter.
// usage: osra_lauf PROGRAMM EINGABE|- AUSGABE
#include "eigene_datei.h"
#include "osra/ausfuehren.h"
#include "platform/dateisystem.h"
#include "platform/signale.h"
#include "quelle.h"
#include "speicherwache.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    signale_einrichten();
    if (argc != 4) {
        std::cerr << "usage: osra_lauf PROGRAMM EINGABE|- AUSGABE\n";
        return 2;
    }
    // Open for the whole run, and read by it as the dispatcher's control
    // file is: no word of the program may write over it, under its name or
    // as /proc/self/fd/N.
    EigeneDatei pf(zum_lesen_oeffnen(argv[1], false));
    if (!pf) {
        std::cerr << "osra_lauf: " << argv[1] << ": " << std::strerror(errno) << "\n";
        return 2;
    }
    std::string programm;
    Quelle q(pf.get());
    while (q.mehr()) programm.append(q.daten(), static_cast<size_t>(q.datenende() - q.daten()));
    if (q.fehler()) {
        std::cerr << "osra_lauf: " << argv[1] << ": nicht zu lesen\n";
        return 2;
    }
    Lesedateien gelesen;
    gelesen.merken(pf.get());
    Parameter p;
    p.gelesen = &gelesen;
    std::ostringstream prot;
    EigeneDatei ein(std::string(argv[2]) != "-" ? std::fopen(argv[2], "rbe") : nullptr);
    EigeneDatei aus(std::fopen(argv[3], "wbe"));
    if (!aus) return 2;
    p.ein = ein.get();
    p.aus = aus.get();
    p.protokoll = &prot;
    p.steuerstring = programm.c_str();
    int status = bewacht_laufen(&prot, "src/osra", 376, " kein Speicher\n",
                                [&] { return osra_ausfuehren(p); });
    // A program may have named other files (EIN, AUS): the run's own.
    if (p.ein != ein.get() && p.ein) std::fclose(p.ein);
    if (p.aus != aus.get() && p.aus && p.aus != stdout && p.aus != p.ein) std::fclose(p.aus);
    ein.reset();
    if (!schliessen(aus)) status = 1;
    std::cerr << prot.str();
    return status;
}
