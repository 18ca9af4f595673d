/*
 * Checks that elapsed time counts from the tick read at construction and stays continuous when the
 * tick count wraps.
 */
#include "shell/tick_timer.h"

#include <gtest/gtest.h>

#include "platform/manual_clock.h"

namespace vorlane {
namespace {

TEST(TickTimer, ElapsedCountsFromConstructionAcrossTheWrap) {
    platform::ManualClock clock(0xFFFFFF00u);
    platform::ScopedClockSource use(clock);
    TickTimer timer;
    EXPECT_EQ(timer.startTick, 0xFFFFFF00u);
    EXPECT_EQ(timer.Elapsed(), 0u);
    // 0x100 ticks bring the count to zero; 1500 more go past the wrap.
    clock.Advance(0x100 + 1500);
    EXPECT_EQ(timer.Elapsed(), 0x100u + 1500u);
}

}  // namespace
}  // namespace vorlane
