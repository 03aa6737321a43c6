// Line tools without a module button: the line copy and the line comparison
// RECVGL of the input file with the file named by zweite_datei.
#pragma once

#include "parameter.h"

// Copies the input (file or typed text) line by line, each line with one "\n".
int zeilen_kopieren(Parameter& p);

// Lists equal lines with "= ", lines only in the input with "- " and lines
// only in the second file with "+ ".
int recvgl(Parameter& p);
