// The C library's locale of the calling thread. The window runs under the
// user's locale (Qt sets it for the whole process), but what a module
// computes must not: printf and strtod would write and read a decimal
// comma, tolower would fold 'I' to a dotless i. Every module entry and
// every thread a module starts therefore works in the "C" locale.
#pragma once

// While it lives, the calling thread is in the "C" locale; afterwards it
// is back in the one it had. The rest of the process keeps its own.
class CGebietsschema {
public:
    CGebietsschema();
    ~CGebietsschema();
    CGebietsschema(const CGebietsschema&) = delete;
    CGebietsschema& operator=(const CGebietsschema&) = delete;

private:
    void* vorher;
};

// The calling thread's locale, for a thread it starts to take over
// (a new thread starts in the process's, not its creator's).
void* gebietsschema_des_fadens();
void gebietsschema_uebernehmen(void* schema);
