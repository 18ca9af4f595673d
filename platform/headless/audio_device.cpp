// A sound device without a sound card: the play position is the time its clock has moved on since
// PlayLoop, counted in whole frames when asked for, so the mixing thread sees the same pacing as
// with real hardware. The clock is the system's, or the one a test put in its place.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "platform/audio.h"
#include "platform/audio_clock.h"

namespace vorlane::platform {
namespace {

class HeadlessAudioDevice : public AudioDevice {
public:
    HeadlessAudioDevice(int rate, AudioClock& clock) : rate(rate), clock(clock) {}

    void PlayLoop(std::span<const std::int16_t>) override {
        std::lock_guard lock(mutex);
        playing = true;
        start = clock.Now();
    }

    std::uint64_t BytesPlayed() override {
        std::lock_guard lock(mutex);
        if (!playing) return 0;
        const auto elapsed = std::max(clock.Now() - start, std::chrono::nanoseconds(0));
        const auto ns = static_cast<std::uint64_t>(elapsed.count());
        // Whole seconds apart, so the product cannot overflow however long the run.
        const auto perSecond = static_cast<std::uint64_t>(rate);
        const std::uint64_t frames =
            ns / 1'000'000'000u * perSecond + ns % 1'000'000'000u * perSecond / 1'000'000'000u;
        return frames * 4;
    }

    void Reset() override {
        std::lock_guard lock(mutex);
        playing = false;
    }

private:
    const int rate;
    AudioClock& clock;
    std::mutex mutex;
    bool playing = false;
    std::chrono::nanoseconds start{0};
};

}  // namespace

std::unique_ptr<AudioDevice> OpenHeadlessAudioDevice(int rate) {
    return std::make_unique<HeadlessAudioDevice>(rate, CurrentAudioClock());
}

}  // namespace vorlane::platform
