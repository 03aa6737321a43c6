// The "C" locale for one thread at a time (uselocale), so that the
// process's locale, which the window sets for Qt, stays as it is.
#include "platform/gebietsschema.h"

#include <clocale>
#if defined(_WIN32)
#include <string>
#else
#include <locale.h>
#endif

#if defined(_WIN32)
// Windows has no locale per thread object; a thread may have a locale of
// its own, which setlocale then changes for it alone. Both the locale and
// whether the thread had one of its own are given back.
namespace {
struct Vorher {
    int modus;
    std::string name;
};
} // namespace

CGebietsschema::CGebietsschema() : vorher(nullptr) {
    const int modus = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    const char* alt = std::setlocale(LC_ALL, nullptr);
    vorher = new Vorher{modus, alt ? alt : "C"};
    std::setlocale(LC_ALL, "C");
}
CGebietsschema::~CGebietsschema() {
    auto* alt = static_cast<Vorher*>(vorher);
    std::setlocale(LC_ALL, alt->name.c_str());
    _configthreadlocale(alt->modus);
    delete alt;
}
void* gebietsschema_des_fadens() {
    return nullptr;
}
void gebietsschema_uebernehmen(void*) {
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    std::setlocale(LC_ALL, "C");
}
#else
namespace {

// The C library hands out the "C" locale without allocating it, so this
// does not fail; made once, it is never freed.
locale_t c_schema() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

} // namespace

CGebietsschema::CGebietsschema() : vorher(nullptr) {
    const locale_t c = c_schema();
    if (c) vorher = uselocale(c);
}

CGebietsschema::~CGebietsschema() {
    if (vorher) uselocale(static_cast<locale_t>(vorher));
}

void* gebietsschema_des_fadens() {
    return uselocale(static_cast<locale_t>(0));
}

void gebietsschema_uebernehmen(void* schema) {
    if (schema) uselocale(static_cast<locale_t>(schema));
}
#endif
