// Setting the process's locale from the ones the build made
// (VUMO_GEBIETSSCHEMATA, a directory for LOCPATH).
#include "gebietsschemata.h"

#include <clocale>
#include <cstdlib>

bool gebietsschema_setzen(const char* name, std::string& grund) {
#ifdef VUMO_GEBIETSSCHEMATA
    setenv("LOCPATH", VUMO_GEBIETSSCHEMATA, 1);
#endif
    if (std::setlocale(LC_ALL, name)) return true;
    grund = std::string("locale ") + name +
            " not available: the build could not make it with localedef "
            "(scripts/install-deps installs the package locales that has its sources)";
    return false;
}

ProzessGebietsschema::~ProzessGebietsschema() {
    std::setlocale(LC_ALL, "C");
}

// The C library keeps the pieces of LOCPATH it split for a locale it
// loaded, for good: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:__argz_add_sep\n";
}
