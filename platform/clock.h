#pragma once
// The millisecond tick count and sleeping. Tests may put a clock of their own in place of the system's.

#include <cstdint>

namespace vorlane::platform {

// Milliseconds since an arbitrary start; wraps modulo 2^32, so only differences mean anything.
std::uint32_t TickCount();

// Waits at least ms milliseconds (with a replaced clock: whatever that clock does).
void SleepMs(std::uint32_t ms);

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual std::uint32_t TickCount() = 0;
    virtual void SleepMs(std::uint32_t ms) = 0;
};

// Makes every TickCount and SleepMs of the process use source; nullptr goes back to the system clock.
// The source must outlive its use.
void SetClockSource(ClockSource* source);

}  // namespace vorlane::platform
