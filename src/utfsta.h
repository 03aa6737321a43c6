// UTFSTA: the input file read as UTF-8, every character classified and counted
// with up to four example lines ("src\utfsta"). Table and totals are kept for
// the life of the process, so a later run adds to the earlier ones.
#pragma once

#include "parameter.h"

// Class totals and the summary to the protocol, the character table with its
// examples to the output file.
int utfsta(Parameter& p);

// Table and totals emptied, as in a fresh process.
void utfsta_reset_prozess_werte();
