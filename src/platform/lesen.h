// The system side of the one input source (src/quelle): a whole regular file
// mapped from the page cache, a descriptor read, and what is left of a
// regular file. Quelle is the only caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A read-only mapping of a whole file, or none (daten null).
struct Abbild {
    const char* daten = nullptr;
    int64_t laenge = 0;
};

// Maps f from offset 0 when it is a non-empty regular file that maps.
// wahlfrei: the bytes will be visited in no order, so the pages are faulted
// in at once rather than read ahead. False leaves a empty.
bool abbilden(FILE* f, bool wahlfrei, Abbild& a);
void freigeben(Abbild& a);

// The bytes of f (of the descriptor fd) from its position to its end when it
// is a regular file, else -1.
int64_t regulaer_rest(FILE* f);
int64_t regulaer_rest(int fd);

// One read of up to n bytes from the descriptor, repeated when a signal
// interrupted it: the count, 0 at the end, -1 on an error.
int64_t deskriptor_lesen(int fd, char* ziel, size_t n);
