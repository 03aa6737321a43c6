// Day numbers (day 0 = Julian Day Number 1721060, 1.1.0000 Gregorian) to and
// from date texts; Julian calendar before 15.10.1582, Gregorian from then on,
// unless the options or the date's suffix choose ('g', 'j', 'v', 'a').
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

class Kalender {
public:
    Kalender() {}
    // 1 (message 78, out unchanged) for a day number of 3650001 or above.
    int int2kal(int64_t day, std::string& out, const char* opts, std::ostream& log);
    // "d.m.y[.suffix]" or "y-m-d[-suffix]"; 1 and out = 0 when neither form fits.
    int kal2int(const char* text, int64_t& out, const char* opts, std::ostream& log);
};
