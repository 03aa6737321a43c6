// Block size of the tools' input buffers. A run on a small regular file gets
// a buffer the size of that file, not a whole block of fresh memory; the fuzz
// targets and the unit tests set a tiny block so that short inputs cross the
// block boundaries.
#pragma once

#include <cstddef>
#include <cstdio>

// 0 gives the tools back their own block sizes. Nothing in the program sets it.
void setze_blockgroesse(size_t n);

// normal (or the size set above), but no more than one byte beyond what is
// left of f from its position when f is a regular file.
size_t blockgroesse(size_t normal, FILE* f);
