// A sound device without a sound card: a thread moves the play position on in real time, so the
// mixing thread sees the same pacing as with real hardware.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/audio.h"

namespace vorlane::platform {
namespace {

class HeadlessAudioDevice : public AudioDevice {
public:
    explicit HeadlessAudioDevice(int rate) : rate(rate), clock([this] { Run(); }) {}

    ~HeadlessAudioDevice() override {
        {
            std::lock_guard lock(mutex);
            closing = true;
        }
        wake.notify_one();
        clock.join();
    }

    void PlayLoop(std::span<const std::int16_t>) override {
        std::lock_guard lock(mutex);
        playing = true;
        start = std::chrono::steady_clock::now();
        bytesPlayed.store(0);
    }

    std::uint64_t BytesPlayed() override { return bytesPlayed.load(); }

    void Reset() override {
        std::lock_guard lock(mutex);
        playing = false;
        bytesPlayed.store(0);
    }

private:
    // Advances the count every millisecond from the time elapsed since PlayLoop, so that sleeps
    // that run long do not slow the pace.
    void Run() {
        std::unique_lock lock(mutex);
        while (!closing) {
            wake.wait_for(lock, std::chrono::milliseconds(1));
            if (playing) {
                const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now() - start);
                // Whole seconds apart, so the product cannot overflow however long the run.
                const auto ns = static_cast<std::uint64_t>(elapsed.count());
                const auto perSecond = static_cast<std::uint64_t>(rate);
                const std::uint64_t frames = ns / 1'000'000'000u * perSecond +
                                             ns % 1'000'000'000u * perSecond / 1'000'000'000u;
                bytesPlayed.store(frames * 4);
            }
        }
    }

    const int rate;
    std::mutex mutex;
    std::condition_variable wake;
    bool closing = false;
    bool playing = false;
    std::chrono::steady_clock::time_point start;
    std::atomic<std::uint64_t> bytesPlayed{0};
    std::thread clock;  // last: starts once everything above is set up
};

}  // namespace

std::unique_ptr<AudioDevice> OpenHeadlessAudioDevice(int rate) {
    return std::make_unique<HeadlessAudioDevice>(rate);
}

}  // namespace vorlane::platform
