/*
 * Picks the audio source for a song: a null song gives silence, and a real song gives an
 * engine-backed source only at a rate the engine supports, null otherwise.
 */
#include "shell/song_audio.h"

#include <algorithm>

#include "music/engine.h"

namespace vorlane {
namespace {

class Silence : public SongAudio {
public:
    std::size_t Render(std::span<std::int16_t> interleaved) override {
        std::fill(interleaved.begin(), interleaved.end(), std::int16_t{0});
        // A frame is two interleaved values, so the frame count is half the span's length.
        return interleaved.size() / 2;
    }
};

class EngineAudio : public SongAudio {
public:
    EngineAudio(const Song& song, std::int32_t rate) : engine(rate) { engine.Start(song); }

    std::size_t Render(std::span<std::int16_t> interleaved) override { return engine.Render(interleaved); }

private:
    Engine engine;
};

}  // namespace

std::unique_ptr<SongAudio> StartSongAudio(const Song* song, std::int32_t rate) {
    if (song == nullptr) return std::make_unique<Silence>();
    // The null song is tested first, so silence comes back at any rate, even one the engine does
    // not support.
    if (!IsSupportedRate(rate)) return nullptr;
    return std::make_unique<EngineAudio>(*song, rate);
}

std::optional<std::int64_t> SongFirstPassFrames(const Song* song, std::int32_t rate, std::int64_t maxFrames) {
    // Empty when there is no song or the rate is unsupported; otherwise the engine's count, with
    // maxFrames passed through.
    if (song == nullptr || !IsSupportedRate(rate)) return std::nullopt;
    return FramesToSongEnd(*song, rate, maxFrames);
}

}  // namespace vorlane
