// Shared libraries opened on first use. Linked at build time, TLS and sound
// cost every process about ten milliseconds of loading at start, also the
// many that never fetch or play anything.
#pragma once

#include <string>

class Bibliothek {
public:
    // The soname, e.g. "libssl.so.3": the ABI the calls were written for.
    explicit Bibliothek(const char* datei) : datei(datei) {}
    Bibliothek(const Bibliothek&) = delete;
    Bibliothek& operator=(const Bibliothek&) = delete;

    // The address of a function of the library; null when the library or
    // the name is missing. The library stays loaded for the process.
    void* symbol(const char* name);
    // The loader's own words for the first library or name that was
    // missing; empty while nothing was.
    const std::string& fehler() const { return fehlertext; }

private:
    const char* datei;
    void* griff = nullptr;
    bool versucht = false;
    std::string fehlertext;
};

// Sets f to the function of that name; false when it is missing.
template <class F> bool binden(Bibliothek& b, F*& f, const char* name) {
    f = reinterpret_cast<F*>(b.symbol(name));
    return f != nullptr;
}
