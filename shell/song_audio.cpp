#include "shell/song_audio.h"

#include <algorithm>
#include <limits>

#include "music/output.h"
#include "platform/wav_writer.h"
#include "tools/xmrender/offline_render.h"

namespace vorlane {
namespace {

class Silence : public SongAudio {
public:
    std::size_t Render(std::span<std::int16_t> interleaved) override {
        std::fill(interleaved.begin(), interleaved.end(), std::int16_t{0});
        return interleaved.size() / 2;
    }
};

// The audio output's offline block fill, handed out in whatever lengths are asked for.
class BlockFillAudio : public SongAudio {
public:
    ~BlockFillAudio() override { EndRender(); }

    std::size_t Render(std::span<std::int16_t> interleaved) override {
        std::size_t done = 0;
        while (done < interleaved.size()) {
            if (pending.empty()) {
                const std::int32_t block = blockIndex;
                FillBlock();
                pending = RingBlock(block);
            }
            const std::size_t n = std::min(pending.size(), interleaved.size() - done);
            std::copy_n(pending.begin(), n, interleaved.begin() + static_cast<std::ptrdiff_t>(done));
            pending = pending.subspan(n);
            done += n;
        }
        return interleaved.size() / 2;
    }

private:
    std::span<const std::int16_t> pending;  // the rest of the block rendered last
};

}  // namespace

std::unique_ptr<SongAudio> StartSongAudio(Song* song, std::int32_t rate) {
    if (song == nullptr) return std::make_unique<Silence>();
    if (ConfigureOutput(rate) == 0 || BeginRender(song) == 0) return nullptr;
    return std::make_unique<BlockFillAudio>();
}

std::optional<std::int64_t> SongFirstPassFrames(Song* song, std::int32_t rate) {
    if (song == nullptr) return std::nullopt;
    platform::WavWriter discard;
    if (!discard.Open("/dev/null", rate)) return std::nullopt;
    const RenderOutcome outcome =
        RenderSong(*song, rate, std::numeric_limits<std::int64_t>::max(), true, discard);
    if (outcome.failed || !outcome.loopedBack) return std::nullopt;
    return outcome.frames;
}

}  // namespace vorlane
