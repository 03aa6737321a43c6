// How much machine stack the current thread may use, so deep recursion in
// the interpreter can stop with a message before the stack runs out.
#pragma once

#include <cstddef>

// Usable bytes of the calling thread's stack, with a margin left for the
// runtime; a conservative guess where the platform does not say.
size_t stapel_nutzbar();
