#pragma once
// The time the headless sound device plays by. Tests may put a clock of their own in place of the
// system's, so that the play position moves only when they move it.

#include <chrono>
#include <cstdint>

namespace vorlane::platform {

class AudioClock {
public:
    virtual ~AudioClock() = default;
    // Time since an arbitrary start; never goes back.
    virtual std::chrono::nanoseconds Now() = 0;
};

// Makes headless devices opened from now on play by clock; nullptr goes back to the system's
// steady clock. A device keeps the clock it was opened with, which must outlive it.
void SetAudioClock(AudioClock* clock);

// The clock a headless device opened now plays by.
AudioClock& CurrentAudioClock();

// How long a device at rate frames per second plays before it has played frames whole frames:
// the shortest time after which its count reaches exactly that many.
std::chrono::nanoseconds PlayTimeOfFrames(std::uint64_t frames, int rate);

}  // namespace vorlane::platform
