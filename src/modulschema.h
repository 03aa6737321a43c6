// The locale a module runs under, whatever the process's is: the window sets
// the user's for Qt, a program that embeds us may set one of its own, but a
// module writes and reads numbers with "." and folds case in ASCII, so its
// bytes are those of the "C" locale.
#pragma once

#include "parameter.h"
#include "platform/gebietsschema.h"

#include <istream>
#include <locale>
#include <ostream>

// For as long as it lives: the calling thread in the C library's "C" locale
// (a thread the module starts takes it over), and the Parameter's streams,
// which belong to the caller, in the classic C++ locale; both are given
// back afterwards.
class Modulschema {
public:
    explicit Modulschema(const Parameter& p)
        : prot(p.protokoll), aus(p.aus_stream), ein(p.ein_stream) {
        if (prot) prot_vorher = prot->imbue(std::locale::classic());
        if (aus) aus_vorher = aus->imbue(std::locale::classic());
        if (ein) ein_vorher = ein->imbue(std::locale::classic());
    }
    ~Modulschema() {
        if (prot) prot->imbue(prot_vorher);
        if (aus) aus->imbue(aus_vorher);
        if (ein) ein->imbue(ein_vorher);
    }
    Modulschema(const Modulschema&) = delete;
    Modulschema& operator=(const Modulschema&) = delete;

private:
    CGebietsschema c;
    std::ostream* prot;
    std::ostream* aus;
    std::istream* ein;
    std::locale prot_vorher, aus_vorher, ein_vorher;
};
