#pragma once
// Clocks that move only when told to, for tests: the tick count (install one with
// ScopedClockSource) and the headless sound device's time (ScopedAudioClock).

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/audio_clock.h"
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

// Moves on by step milliseconds whenever the tick count is read, and by the time slept at once: a
// loop waiting for time to pass sees it pass at every look, without waiting.
class SteppingClock : public ClockSource {
public:
    explicit SteppingClock(std::uint32_t step) : step(step) {}

    std::uint32_t TickCount() override { return now.fetch_add(step) + step; }
    void SleepMs(std::uint32_t ms) override { now.fetch_add(ms); }

private:
    const std::uint32_t step;
    std::atomic<std::uint32_t> now{0};
};

// Puts a clock in place of the system's for the lifetime of this object.
class ScopedClockSource {
public:
    explicit ScopedClockSource(ClockSource& source) { SetClockSource(&source); }
    ~ScopedClockSource() { SetClockSource(nullptr); }
    ScopedClockSource(const ScopedClockSource&) = delete;
    ScopedClockSource& operator=(const ScopedClockSource&) = delete;
};

// Stands still at 0 until moved; any thread may read it while the test moves it.
class ManualAudioClock : public AudioClock {
public:
    std::chrono::nanoseconds Now() override { return std::chrono::nanoseconds(now.load()); }

    void Set(std::chrono::nanoseconds time) { now.store(time.count()); }
    void Advance(std::chrono::nanoseconds by) { now.fetch_add(by.count()); }

private:
    std::atomic<std::chrono::nanoseconds::rep> now{0};
};

// Makes the headless devices opened during the lifetime of this object play by clock.
class ScopedAudioClock {
public:
    explicit ScopedAudioClock(AudioClock& clock) { SetAudioClock(&clock); }
    ~ScopedAudioClock() { SetAudioClock(nullptr); }
    ScopedAudioClock(const ScopedAudioClock&) = delete;
    ScopedAudioClock& operator=(const ScopedAudioClock&) = delete;
};

}  // namespace vorlane::platform
