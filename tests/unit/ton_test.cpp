// The process's tone sink keeps time even where it sounds nothing: a melody
// then keeps its rhythm. Only inaudible frequencies are asked for here.
#include "platform/ton.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(ToneSink, FrequencyOutsideRangeStillTakesItsTime) {
    using namespace std::chrono;
    for (int32_t f : {0, 36, 32768, -5}) {
        auto anfang = steady_clock::now();
        tonausgabe().play(f, 40);
        EXPECT_GE(steady_clock::now() - anfang, milliseconds(40)) << f;
    }
}

} // namespace
