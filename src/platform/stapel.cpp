// The stack of the calling thread, asked of the platform at every call (a
// run may go on a thread of its own), and work run on a thread with a
// stack of the size it needs.
#include "platform/stapel.h"

#include "platform/gebietsschema.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <sys/resource.h>
#endif

size_t stapel_nutzbar() {
    constexpr size_t reserve = 256 * 1024;
    size_t groesse = 1024 * 1024;
#if defined(_WIN32)
    ULONG_PTR unten = 0, oben = 0;
    GetCurrentThreadStackLimits(&unten, &oben);
    if (oben > unten) groesse = static_cast<size_t>(oben - unten);
#else
    pthread_attr_t attr;
    bool gefunden = false;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* adr = nullptr;
        size_t n = 0;
        if (pthread_attr_getstack(&attr, &adr, &n) == 0 && n > 0) {
            groesse = n;
            gefunden = true;
        }
        pthread_attr_destroy(&attr);
    }
    if (!gefunden) {
        rlimit r{};
        if (getrlimit(RLIMIT_STACK, &r) == 0 && r.rlim_cur != RLIM_INFINITY) groesse = r.rlim_cur;
    }
#endif
    return groesse > 2 * reserve ? groesse - reserve : groesse / 2;
}

#if defined(_WIN32)
void mit_stapel(size_t, void (*arbeit)(void*), void* daten) {
    arbeit(daten);
}
#else
void mit_stapel(size_t groesse, void (*arbeit)(void*), void* daten) {
    // The thread works in its creator's locale (a module's "C"), not in the
    // process's one it would start with.
    struct Auftrag {
        void (*arbeit)(void*);
        void* daten;
        void* schema;
    } auftrag{arbeit, daten, gebietsschema_des_fadens()};
    auto faden_start = [](void* a) -> void* {
        const Auftrag& x = *static_cast<Auftrag*>(a);
        gebietsschema_uebernehmen(x.schema);
        x.arbeit(x.daten);
        return nullptr;
    };
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        arbeit(daten);
        return;
    }
    pthread_t faden;
    const bool gestartet = pthread_attr_setstacksize(&attr, groesse) == 0 &&
                           pthread_create(&faden, &attr, faden_start, &auftrag) == 0;
    pthread_attr_destroy(&attr);
    if (!gestartet) {
        arbeit(daten);
        return;
    }
    pthread_join(faden, nullptr);
}
#endif
