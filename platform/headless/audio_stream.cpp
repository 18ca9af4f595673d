// A sound device without a sound card that asks for its frames: a thread takes one period of frames
// from the source whenever the clock says the one before has been played, always one period ahead
// as a card's buffer is.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/audio_stream.h"
#include "platform/clock.h"

namespace vorlane::platform {
namespace {

constexpr std::uint64_t periodFrames = 1024;

class HeadlessAudioStream : public AudioStream {
public:
    HeadlessAudioStream(int rate, FrameSource& source)
        : rate(static_cast<std::uint64_t>(std::max(rate, 1))),
          source(source),
          period(periodFrames * 2),
          thread([this] { Run(); }) {}

    ~HeadlessAudioStream() override {
        closing.store(true);
        thread.join();
    }

private:
    void Run() {
        const auto periodMs = static_cast<std::uint32_t>(std::max<std::uint64_t>(periodFrames * 1000 / rate, 1));
        std::uint32_t last = TickCount();
        std::uint64_t elapsedMs = 0;  // summed from differences, so the count's wrap does no harm
        std::uint64_t pulled = 0;
        while (!closing.load()) {
            const std::uint32_t now = TickCount();
            elapsedMs += static_cast<std::uint32_t>(now - last);
            last = now;
            const std::uint64_t played = elapsedMs * rate / 1000;
            while (pulled <= played && !closing.load()) {
                source.Fill(period);
                pulled += periodFrames;
            }
            SleepMs(periodMs);
        }
    }

    const std::uint64_t rate;
    FrameSource& source;
    std::vector<std::int16_t> period;
    std::atomic<bool> closing{false};
    std::thread thread;  // last: starts once everything above is set up
};

}  // namespace

std::unique_ptr<AudioStream> OpenHeadlessAudioStream(int rate, FrameSource& source) {
    return std::make_unique<HeadlessAudioStream>(rate, source);
}

}  // namespace vorlane::platform
