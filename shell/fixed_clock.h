#pragma once
// The fixed clock, in place of the system's while this object lives. It starts where the system's
// stands and moves only when told to (sleeping moves it on at once).

#include <cstdint>

#include "platform/clock.h"
#include "platform/manual_clock.h"

namespace vorlane {

struct FixedClock {
    platform::ManualClock clock{platform::TickCount()};
    platform::ScopedClockSource inUse{clock};
    // Nothing in the set-up waits before the music starts, so it starts at the clock's first reading.
    std::uint32_t musicStartTick = clock.TickCount();
};

}  // namespace vorlane
