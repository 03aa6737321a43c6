// Read-only view of a whole input file: mapped from the page cache where the
// platform allows, else read into one allocation. The tools that need the
// whole text at once (MUSCON, RECSORT, TITSORT) use it instead of copying
// into fresh memory.
#pragma once

#include <cstdint>
#include <cstdio>

class MappedInput {
public:
    MappedInput() = default;
    ~MappedInput();
    MappedInput(const MappedInput&) = delete;
    MappedInput& operator=(const MappedInput&) = delete;

    // 0 ok (data() and size() hold the bytes from offset 0 to the end, a NUL
    // behind them when they were read); 1 the input could not be held, size()
    // then says how much of it there was; 2 the file failed to read.
    // wahlfrei: the bytes will be visited in no order, so a mapping is faulted
    // in at once rather than read ahead.
    int open(FILE* f, bool wahlfrei = false);
    const char* data() const { return daten; }
    int64_t size() const { return laenge; }

private:
    char* daten = nullptr;
    int64_t laenge = 0;
    bool gemappt = false;
};
