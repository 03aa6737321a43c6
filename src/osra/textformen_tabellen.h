// Tables of the conversion words ("src/osra"): the weekday names by day
// number and the seven levels that Roman numerals are written with. The
// letter values for reading are those of sort_roem.h.
#pragma once

#include <cstdint>

namespace textformen {

// ORDER WOCHENTAG: index = day number mod 7; day 0 (3.1.0000 Julian) was a
// Saturday.
inline const char* const wochentage[7] = {"Samstag",  "Sonntag",    "Montag", "Dienstag",
                                          "Mittwoch", "Donnerstag", "Freitag"};

// Level k: its letter, its value, and the threshold from which the
// subtractive pair of letter 2 * (k / 2) and letter k + 1 is written.
inline const char roem_buchstabe[7] = {'I', 'V', 'X', 'L', 'C', 'D', 'M'};
inline const int64_t roem_wert[7] = {1, 5, 10, 50, 100, 500, 1000};
inline const int64_t roem_schwelle[7] = {4, 9, 40, 90, 400, 900, 4000};

} // namespace textformen
