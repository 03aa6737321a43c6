// Word tools without a module button ("src\wortsta"): WORTSTA counts the
// words of the input file, WORTVGL compares it word by word with the file
// named by zweite_datei and writes the result as an HTML fragment.
#pragma once

#include "parameter.h"

#include <cstdio>
#include <string>

// Every distinct word in byte order with its count.
int wortsta(Parameter& p);

// Equal words plain, words only in the input red, only in the second file blue.
int wortvgl(Parameter& p);

// The next word of f (bytes other than blank, TAB, CR, LF), empty at the end;
// zeilenende tells whether only blanks and TABs follow it up to the line end.
void wortvgl_get_wort(FILE* f, std::string& wort, bool& zeilenende);
