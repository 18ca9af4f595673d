/*
 * Gives the millisecond tick count and sleeps from the steady clock, or passes both on to a clock
 * a test has installed, which is looked up again on every call.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace vorlane::platform {
namespace {

// Constant-initialised, so the clock works for objects constructed before main.
std::atomic<ClockSource*> replacedSource{nullptr};

}  // namespace

std::uint32_t TickCount() {
    if (ClockSource* source = replacedSource.load()) return source->TickCount();
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
    // The millisecond count is cut to 32 bits, so it wraps about every 49.7 days.
    return static_cast<std::uint32_t>(ms);
}

void SleepMs(std::uint32_t ms) {
    if (ClockSource* source = replacedSource.load()) {
        source->SleepMs(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetClockSource(ClockSource* source) { replacedSource.store(source); }

}  // namespace vorlane::platform
