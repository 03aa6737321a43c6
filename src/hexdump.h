// HEXDUMP ("src\hexdump"): a stretch of the input file as hexadecimal dump,
// 16 bytes a line with offset, four groups of hex digits and the characters.
#pragma once

#include "parameter.h"

// "beg=" and "len=" anywhere in the control string choose the stretch
// (defaults 0 and 512; a negative start counts from the end of the file).
int hexdump(Parameter& p);
