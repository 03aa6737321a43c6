// CHARCON ("src\charcon"): copies the input file to the output file and
// replaces byte strings by the rules of the control string; typ 20 to 25
// select the built-in conversions between UTF-8 and CP850, Windows-1252 and
// ISO-8859-15.
#pragma once

#include "parameter.h"

#include <cstdint>

int charcon(Parameter& P);

// Byte tables between CP850 and Windows-1252 (each runs the other under
// invers), and trailing blanks off every line. Not bound to a module.
int dos2win(Parameter& P);
int win2dos(Parameter& P);
int trim(Parameter& P);

// Code point of a NUL-terminated UTF-8 sequence of 1 to 4 bytes, 0xFFFFFFFF
// when malformed (overlong forms pass).
uint32_t utf8_to_codepoint(const char* text);

// The look-ahead length back to its start value, as in a fresh process.
void charcon_reset_prozess_werte();
