// Shared libraries opened on first use. Linked at build time, TLS and sound
// cost every process about ten milliseconds of loading at start, also the
// many that never fetch or play anything.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

// A table of calls: Typ with one pointer per name in the X-macro LISTE,
// typed after the header's declaration, and alle_binden to look them up.
#define AUFRUF_FELD(name) decltype(&::name) name = nullptr;
#define AUFRUF_BINDEN(name) gut = binden(b, name, #name) && gut;
#define AUFRUFTABELLE(Typ, LISTE)                                                                  \
    struct Typ {                                                                                   \
        LISTE(AUFRUF_FELD)                                                                         \
        bool alle_binden(Bibliothek& b) {                                                          \
            bool gut = true;                                                                       \
            LISTE(AUFRUF_BINDEN)                                                                   \
            return gut;                                                                            \
        }                                                                                          \
    };

// The table of calls of one library (an AUFRUFTABELLE), bound on first use.
template <class Aufrufe> class Aufrufbibliothek {
public:
    explicit Aufrufbibliothek(const char* datei) : echt(datei), datei(datei) {}

    // Null when the library or one of its calls is missing.
    const Aufrufe* aufrufe() {
        Stand& s = stand();
        return s.gut ? &s.a : nullptr;
    }
    // Empty while all is there; else the loader's own words for what is not.
    std::string fehler() {
        Stand& s = stand();
        return s.gut ? std::string() : s.bibliothek.fehler();
    }
    // For tests only: the library under another name from now on (null:
    // the real one again).
    void test_datei(const char* d) {
        std::lock_guard<std::mutex> halten(sperre);
        datei = d ? d : echt;
        aktuell = nullptr;
    }

private:
    struct Stand {
        Bibliothek bibliothek;
        Aufrufe a;
        bool gut;
        explicit Stand(const char* d) : bibliothek(d), gut(a.alle_binden(bibliothek)) {}
    };

    // Every table a test tried stays: a caller may still hold a pointer
    // into one.
    Stand& stand() {
        if (Stand* s = aktuell.load()) return *s;
        std::lock_guard<std::mutex> halten(sperre);
        if (!aktuell.load()) {
            alle.push_back(std::make_unique<Stand>(datei));
            aktuell = alle.back().get();
        }
        return *aktuell.load();
    }

    const char* const echt;
    const char* datei;
    std::mutex sperre;
    std::vector<std::unique_ptr<Stand>> alle;
    std::atomic<Stand*> aktuell{nullptr};
};
