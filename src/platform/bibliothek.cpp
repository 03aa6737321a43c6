// dlopen and dlsym behind Bibliothek, with the loader's text kept for the
// message of a caller that finds a library or a call missing.
#include "platform/bibliothek.h"

#include <dlfcn.h>

namespace {

void merken(std::string& fehlertext) {
    if (!fehlertext.empty()) return;
    const char* text = dlerror();
    fehlertext = text ? text : "unbekannter fehler des laders";
}

} // namespace

void* Bibliothek::symbol(const char* name) {
    if (!versucht) {
        versucht = true;
        griff = dlopen(datei, RTLD_NOW | RTLD_LOCAL);
        if (!griff) merken(fehlertext);
    }
    if (!griff) return nullptr;
    dlerror();
    void* f = dlsym(griff, name);
    if (!f) merken(fehlertext);
    return f;
}
