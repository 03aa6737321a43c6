// The one rule for memory: a size that a program or a file decides is weighed
// against the machine's memory before it is allocated, and what still runs
// out at a module entry becomes the module's message instead of ending the
// process (and the window with the user's unsaved panes).
#pragma once

#include "meldung.h"
#include "platform/speicher.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <ostream>
#include <stdexcept>

// n elements of element bytes (at least 1) exceed the machine's memory:
// such a request can only end the process, so it is refused beforehand.
inline bool zu_gross(uint64_t n, size_t element) {
    return n > physischer_speicher() / element;
}

// Runs an allocating step; false when the memory for it is not there.
template <class F> bool speicher_reicht(F&& schritt) {
    try {
        schritt();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

// For the catch (...) of a module entry: the exception in flight, when it
// says the memory ran out or a size was beyond the library's reach, becomes
// label, number and text with status 1; any other goes on to the caller.
// Whatever the entry had written stays: its sinks flush as they unwind.
inline int speicher_meldung(std::ostream* prot, const char* label, long nr, const char* text) {
    try {
        throw;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return meldung(prot, label, nr, text);
}

// Runs a module entry the way the window does: whatever it lets out - memory
// that ran out where no entry caught it, any other library exception - ends
// the run with a message under the module's label and status 1, and the
// caller (the window, a bench driver) goes on.
template <class F>
int bewacht_laufen(std::ostream* prot, const char* label, long nr, const char* text, F&& lauf) {
    try {
        try {
            return lauf();
        } catch (...) {
            return speicher_meldung(prot, label, nr, text);
        }
    } catch (const std::exception& e) {
        *prot << label << nr << " Ausnahme: " << e.what() << "\n";
        return 1;
    }
}
