// Reads one title record (non-empty lines closed by an empty line or the end
// of the file) at a stored offset into one contiguous buffer with the start
// and length of every line. Users read the fields directly.
#pragma once

#include "quelle.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct RecordReader {
    FILE* fp = nullptr;        // owned by the user
    int64_t pos = 0;           // offset of the record to read next
    int64_t size = 0;          // bytes of the record text in buf, closing "\n" included
    int32_t nlines = 0;        // lines of the record, the closing empty line not counted
    std::vector<char> buf;     // size + 1 bytes: record text and a NUL; empty when absent
    std::vector<int64_t> lens; // bytes of line i, its "\n" included
    std::vector<char*> lines;  // first byte of line i in buf

    // 0: the record at pos was read and pos stands behind it;
    // 1: no record at pos (end of file, or an empty line there); pos unchanged;
    // 2: the file failed to read; no record, pos unchanged.
    // A failed allocation throws std::bad_alloc.
    int32_t read();

private:
    // Records are fetched one at a time, often far apart: a small block.
    static constexpr size_t BLOCK = size_t(1) << 16;
    Quelle quelle;
    FILE* quelle_datei = nullptr; // the file quelle reads
    std::string zeile;
};
