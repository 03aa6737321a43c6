// Clock sources ("src/osra"). The process start is taken when the library's
// statics are initialised, before main runs.
#include "osra/uhrquelle.h"

#include <chrono>

namespace {

const std::chrono::steady_clock::time_point prozessstart = std::chrono::steady_clock::now();

bool fest = false;
std::tm feste_zeit{};

} // namespace

bool ortszeit_lesen(std::tm& tm) {
    if (fest) {
        tm = feste_zeit;
        return true;
    }
    std::time_t jetzt = std::time(nullptr);
#ifdef _WIN32
    return localtime_s(&tm, &jetzt) == 0;
#else
    return localtime_r(&jetzt, &tm) != nullptr;
#endif
}

void ortszeit_festlegen(const std::tm* tm) {
    fest = tm != nullptr;
    if (tm) feste_zeit = *tm;
}

int64_t ms_seit_prozessstart() {
    auto d = std::chrono::steady_clock::now() - prozessstart;
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

double cpuzeit_sekunden(int64_t ms) {
    return static_cast<double>(static_cast<float>(ms) / 1000.0f);
}
