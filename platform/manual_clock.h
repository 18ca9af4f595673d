#pragma once
// A clock that moves only when told to, for tests: install it with ScopedClockSource.

#include <atomic>
#include <cstdint>

#include "platform/clock.h"

namespace vorlane::platform {

class ManualClock : public ClockSource {
public:
    explicit ManualClock(std::uint32_t start = 0) : now(start) {}

    std::uint32_t TickCount() override { return now.load(); }
    // Sleeping moves the clock on by the time slept, at once.
    void SleepMs(std::uint32_t ms) override { Advance(ms); }

    void Set(std::uint32_t tick) { now.store(tick); }
    void Advance(std::uint32_t ms) { now.fetch_add(ms); }

private:
    std::atomic<std::uint32_t> now;
};

// Puts a clock in place of the system's for the lifetime of this object.
class ScopedClockSource {
public:
    explicit ScopedClockSource(ClockSource& source) { SetClockSource(&source); }
    ~ScopedClockSource() { SetClockSource(nullptr); }
    ScopedClockSource(const ScopedClockSource&) = delete;
    ScopedClockSource& operator=(const ScopedClockSource&) = delete;
};

}  // namespace vorlane::platform
