// The tests' own operator new, for the allocations that fail on purpose: a
// module entry or a window action must report then instead of ending the
// process (a real failure under the address sanitizer ends it). A test that
// names these settings links this operator new in with them.
#pragma once

#include <cstddef>

namespace zuteilung {

// -1: every allocation is served; n >= 0: n more are, the next one fails
// (once: the memory a huge request could not get is there for the rest).
extern long erlaubt;
// An allocation failed through erlaubt since the test last cleared this.
extern bool versagt;
// Allocations asked for, served or not.
extern long gezaehlt;
// Not 0: every request of at least this many bytes fails, so that the big
// allocations of one step run out and the small ones around it go on.
extern std::size_t versagen_ab;

} // namespace zuteilung
