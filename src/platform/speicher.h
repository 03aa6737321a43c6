// How much physical memory the machine has, so a size asked for by a program
// can be refused before the allocation instead of ending the process; and
// blocks for large tables.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes of physical memory; the largest 64-bit value where the platform
// does not say.
uint64_t physischer_speicher();

// A smaller figure for physischer_speicher() to report, 0 for none. Only the
// fuzz targets and the tests set one: a program that asks for most of the
// machine's memory asks by its own will, and is no fault to be found; and a
// test of the refusal must not depend on the machine it runs on.
void setze_speichergrenze(uint64_t bytes);

// bytes (more than 0) of zeroed memory for a large table, backed by large
// pages where the platform allows: on these machines the first touch of
// fresh memory is paid per page, and a table of hundreds of megabytes in
// small pages costs more than the work done in it. Null when it is not there.
void* grosser_block(size_t bytes);
// Gives back a block of grosser_block (null is ignored) with its size.
void grosser_block_frei(void* p, size_t bytes);
