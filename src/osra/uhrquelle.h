// Where the clock values come from ("src/osra"): the local date and time of
// day (which a test may fix) and the milliseconds since the process started.
#pragma once

#include <cstdint>
#include <ctime>

// The local time now, or the fixed one; false when the system has none.
bool ortszeit_lesen(std::tm& tm);
// Fixes the local time that ortszeit_lesen reports (null: the system's again).
void ortszeit_festlegen(const std::tm* tm);

// Milliseconds of a monotonic clock since the process started.
int64_t ms_seit_prozessstart();
// CPUZEIT's value for a reading in milliseconds: seconds on the 32-bit float
// grid, exact to the millisecond up to 2^24 ms.
double cpuzeit_sekunden(int64_t ms);
