// The process-wide tables of the program ("src/osra").
#include "osra/programm.h"

std::vector<Var> variablen;
std::vector<Anw> programm;
Programmspeicher programmspeicher;
