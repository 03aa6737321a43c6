// ADDSUB ("src\addsub"): copies the input file to the output file, leaving
// out bytes at its start and end and writing a text before and after.
#pragma once

#include "parameter.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

class BlockAusgabe;

class Addsub {
public:
    int addsub(Parameter& P);

private:
    int get_steuerstring(const char* text);
    int get_wert(const char*& cursor, std::unique_ptr<std::string>& out);
    int strom_kopieren(Parameter& P);
    int abschliessen(BlockAusgabe& aus, int64_t kopiert, bool lesefehler);

    std::unique_ptr<std::string> addanf;
    std::unique_ptr<std::string> addend;
    int64_t subanf = 0;
    int64_t subend = 0;
    std::ostream* log = nullptr;
};
