/*
 * Drives one Engine block by block. Each float block is checked for NaN or infinity, and the
 * target may shrink to the song's end frame. The needed frames are then converted to 16-bit and
 * written. The loop stops at the target, on a failed write, or at the first non-finite value.
 */
#include "tools/xmrender/offline_render.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "music/engine.h"
#include "music/mixer.h"

namespace vorlane {
namespace {

// The first frame of a block of the float mix with a value that is NaN or infinite; -1 for none.
std::int64_t FirstNonFiniteFrame(std::span<const float> mix) {
    const auto bad = std::find_if(mix.begin(), mix.end(), [](float value) { return !std::isfinite(value); });
    // The values are interleaved stereo, so the index is halved to get a frame: a bad value at
    // index 7 lies in frame 3.
    return bad == mix.end() ? -1 : (bad - mix.begin()) / 2;
}

}  // namespace

RenderOutcome RenderSong(const Song& song, std::int32_t rate, std::int64_t frameLimit, bool untilLoopBack,
                         platform::WavWriter& wav, PlayMode mode, TickObserver* observer) {
    RenderOutcome outcome;
    Engine engine(rate, mode);
    engine.SetTickObserver(observer);
    engine.Start(song);
    const auto blockValues = static_cast<std::size_t>(engine.blockLength) * 2;
    std::vector<float> mix(blockValues);
    std::vector<std::int16_t> pcm(blockValues);
    std::int64_t target = frameLimit;
    while (outcome.frames < target && !outcome.failed) {
        engine.RenderFloat(mix);
        if (const std::int64_t bad = FirstNonFiniteFrame(mix); bad >= 0) {
            outcome.nonFiniteFrame = outcome.frames + bad;
            break;
        }
        // Once the engine reports where the song comes back, the target drops to that frame, so
        // this block may be written only in part.
        if (const auto end = engine.SongEndFrame(); untilLoopBack && end && *end < target) {
            target = *end;
            outcome.loopedBack = true;
        }
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(engine.blockLength, target - outcome.frames));
        ConvertToPcm16(pcm.data(), mix.data(), static_cast<std::int32_t>(n));
        outcome.failed = !wav.Write(std::span<const std::int16_t>(pcm).first(n * 2));
        outcome.frames += static_cast<std::int64_t>(n);
    }
    return outcome;
}

}  // namespace vorlane
