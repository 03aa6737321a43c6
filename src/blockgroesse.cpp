// Block size of the tools' input buffers: the file's own size where that is
// smaller, so a run on ten bytes touches no megabyte of memory.
#include "blockgroesse.h"

#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

size_t gesetzt = 0;

} // namespace

void setze_blockgroesse(size_t n) {
    gesetzt = n;
}

size_t blockgroesse(size_t normal, FILE* f) {
    size_t b = gesetzt ? gesetzt : normal;
    struct stat st {};
    if (!f || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return b;
    off_t pos = ftello(f);
    if (pos < 0 || pos > st.st_size) return b;
    // One byte more than the rest, so the first read already meets the end.
    uint64_t rest = static_cast<uint64_t>(st.st_size - pos) + 1;
    return rest < b ? static_cast<size_t>(rest) : b;
}
