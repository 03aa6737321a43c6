// The one way an expected error is reported: label, number and text into the
// protocol, status 1 back to the caller, so a failing place is one line.
#pragma once

#include <ostream>

inline int meldung(std::ostream& prot, const char* label, long nr, const char* text) {
    prot << label << nr << text;
    return 1;
}

inline int meldung(std::ostream* prot, const char* label, long nr, const char* text) {
    if (prot) *prot << label << nr << text;
    return 1;
}
