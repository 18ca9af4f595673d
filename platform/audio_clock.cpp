#include "platform/audio_clock.h"

#include <atomic>

namespace vorlane::platform {
namespace {

class SteadyAudioClock : public AudioClock {
public:
    std::chrono::nanoseconds Now() override { return std::chrono::steady_clock::now().time_since_epoch(); }
};

// Constant-initialised, so the clock works for objects constructed before main.
std::atomic<AudioClock*> replacedClock{nullptr};

SteadyAudioClock steadyClock;

}  // namespace

void SetAudioClock(AudioClock* clock) { replacedClock.store(clock); }

AudioClock& CurrentAudioClock() {
    AudioClock* clock = replacedClock.load();
    return clock != nullptr ? *clock : steadyClock;
}

std::chrono::nanoseconds PlayTimeOfFrames(std::uint64_t frames, int rate) {
    // Rounded up: the device counts the frames whole, rounding its time down.
    const auto perSecond = static_cast<std::uint64_t>(rate);
    const std::uint64_t ns = frames / perSecond * 1'000'000'000u +
                             (frames % perSecond * 1'000'000'000u + perSecond - 1) / perSecond;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(ns));
}

}  // namespace vorlane::platform
