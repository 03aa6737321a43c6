/*
 * Replaces the global operator new and delete with a malloc-based allocator whose failures the
 * tests control through the zuteilung variables. Every new goes through zuteilen, which counts the
 * request and then fails it if it is too large or if the erlaubt budget is used up. The throwing
 * forms turn that null into std::bad_alloc, and the nothrow forms return it. Every delete goes to
 * free.
 */
#include "zuteilung.h"

#include <cstdlib>
#include <new>

namespace zuteilung {

long erlaubt = -1;
bool versagt = false;
long gezaehlt = 0;
std::size_t versagen_ab = 0;

} // namespace zuteilung

namespace {

void* zuteilen(std::size_t n) {
    using namespace zuteilung;
    ++gezaehlt;
    if (versagen_ab && n >= versagen_ab) return nullptr;
    // Setting erlaubt back to -1 means a single setting fails exactly one allocation.
    if (erlaubt == 0) {
        erlaubt = -1;
        versagt = true;
        return nullptr;
    }
    if (erlaubt > 0) --erlaubt;
    // A request for zero bytes still gets a distinct block that is not null.
    return std::malloc(n ? n : 1);
}

void* zuteilen_oder_werfen(std::size_t n) {
    void* p = zuteilen(n);
    if (!p) throw std::bad_alloc();
    return p;
}

} // namespace

void* operator new(std::size_t n) {
    return zuteilen_oder_werfen(n);
}
void* operator new[](std::size_t n) {
    return zuteilen_oder_werfen(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return zuteilen(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return zuteilen(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
