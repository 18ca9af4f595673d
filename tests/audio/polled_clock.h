#pragma once
// The headless sound device's clock for tests of the mixing thread. It moves only when the test
// moves it, and it counts how often it is read: the mixing thread reads it once a pass, before it
// refills the ring, so two reads after a move mean that a pass has seen the move and finished.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/audio_clock.h"
#include "platform/manual_clock.h"

namespace vorlane::test {

// Polls until done() holds; false after a minute, which only a thread that hangs takes.
template <typename Done>
bool WaitFor(Done done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class PolledClock : public platform::ManualAudioClock {
public:
    std::chrono::nanoseconds Now() override {
        reads.fetch_add(1);
        return ManualAudioClock::Now();
    }

    // Waits until the mixing thread has finished a whole pass begun after `seen` reads.
    bool WaitForPass(int seen) {
        return WaitFor([&] { return reads.load() >= seen + 2; });
    }

    // Moves the device to `frames` frames after it began to play (the clock stood at 0 then) and
    // waits until the mixing thread has finished a pass that saw it there.
    bool PlayTo(std::uint64_t frames, int rate) {
        Set(platform::PlayTimeOfFrames(frames, rate));
        return WaitForPass(reads.load());
    }

    // Only the mixing thread reads the clock while it runs.
    std::atomic<int> reads{0};
};

}  // namespace vorlane::test
