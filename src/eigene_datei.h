// A FILE that is closed with the object that holds it, on every way out of
// a scope: an early return, a failed allocation that unwinds. Handed on
// with release() where another owner takes it.
#pragma once

#include <cstdio>
#include <memory>

struct DateiSchliessen {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using EigeneDatei = std::unique_ptr<std::FILE, DateiSchliessen>;

// Closes f now; false when the close failed (the last buffered bytes did
// not reach the file), so a writer can tell.
inline bool schliessen(EigeneDatei& f) {
    return !f || std::fclose(f.release()) == 0;
}
