#include "platform/clock.h"

#include <gtest/gtest.h>

#include "platform/manual_clock.h"

namespace vorlane::platform {
namespace {

TEST(Clock, ReplacedClockServesTicksAndSleepsUntilRemoved) {
    ManualClock clock(0xFFFFFFF0u);
    {
        ScopedClockSource use(clock);
        EXPECT_EQ(TickCount(), 0xFFFFFFF0u);
        SleepMs(0x20);
        // The count wraps; the difference across the wrap is still the time slept.
        EXPECT_EQ(TickCount(), 0x10u);
        EXPECT_EQ(TickCount() - 0xFFFFFFF0u, 0x20u);
    }
    clock.Set(7);
    EXPECT_NE(TickCount(), 7u);
}

TEST(Clock, SystemSleepLetsTheTickCountAdvance) {
    const std::uint32_t before = TickCount();
    SleepMs(20);
    // Whole milliseconds are counted, so 20 ms may read as 19 ticks.
    EXPECT_GE(TickCount() - before, 19u);
}

}  // namespace
}  // namespace vorlane::platform
