// How much machine stack the current thread may use, so deep recursion in
// the interpreter can stop with a message before the stack runs out.
#pragma once

#include <cstddef>

// Usable bytes of the calling thread's stack, with a margin left for the
// runtime; a conservative guess where the platform does not say.
size_t stapel_nutzbar();

// Runs arbeit(daten) on a thread of its own whose stack holds groesse bytes
// and returns when it has finished; on the calling thread where no such
// thread can be started. arbeit must not throw.
void mit_stapel(size_t groesse, void (*arbeit)(void*), void* daten);
