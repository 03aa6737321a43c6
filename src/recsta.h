// KATSTA and RECSTA ("src\recsta"): line statistics of a text file. KATSTA
// counts the lines of every category (the first four bytes of a line),
// RECSTA writes each run of equal consecutive keys cut from the lines.
#pragma once

#include "parameter.h"

// Categories in byte order with their counts and first lines.
int katsta(Parameter& p);

// Key runs as the control string describes the key; the count switch "anz="
// keeps its value from one run to the next.
int recsta(Parameter& p);

// The count switch back to its start value, as in a fresh process.
void recsta_reset_prozess_werte();
