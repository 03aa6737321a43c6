#include "platform/bibliothek.h"

#include <dlfcn.h>

void* Bibliothek::symbol(const char* name) {
    if (!versucht) {
        versucht = true;
        griff = dlopen(datei, RTLD_NOW | RTLD_LOCAL);
    }
    return griff ? dlsym(griff, name) : nullptr;
}
