// CHARSTA: how often every byte value occurs in the input file, the number of
// lines and the longest line ("src\charsta").
#pragma once

#include "parameter.h"

// Listing to the output file, summary to the protocol; hands over to UTFSTA
// for typ 12 or the control text "typ=utfsta".
int charsta(Parameter& p);
