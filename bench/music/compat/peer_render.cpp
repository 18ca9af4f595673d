// The peers' renders, through their public APIs only: they are black boxes to compare against.

#include <libopenmpt/libopenmpt.hpp>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <sstream>

#include "bench/music/compat/renders.h"

namespace vorlane::compat {
namespace {

// The number of frames asked of each library per call; libopenmpt's chunks can be shorter so that
// they end on a whole second.
constexpr std::size_t chunkFrames = 1024;
constexpr int interpolationLinear = 2;  // libopenmpt's filter length for linear interpolation
// Both libraries get this separation setting, so their renders use the same one.
constexpr int fullSeparation = 100;

// Rounded to whole frames: 60 s at 44,000 Hz gives 2,640,000 frames, which is 5,280,000
// interleaved values.
std::size_t FramesOf(const RenderRequest& request) {
    return static_cast<std::size_t>(std::llround(request.seconds * request.rate));
}

}  // namespace

Render RenderLibopenmpt(const RenderRequest& request, std::vector<SongPosition>& secondStarts) {
    // Cleared first so the positions belong to this render, even when loading throws.
    secondStarts.clear();
    try {
        std::ostringstream log;  // its loader's remarks are not ours to print
        openmpt::module module(request.bytes.data(), request.bytes.size(), log);
        // -1 repeats the song forever, so a short module still fills the whole request.
        module.set_repeat_count(-1);
        module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, interpolationLinear);
        module.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, fullSeparation);
        module.ctl_set_integer("dither", 0);
        // Zero-filled, so any frames after an early stop stay silent.
        std::vector<float> values(FramesOf(request) * 2, 0.0f);
        const auto framesPerSecond = static_cast<std::size_t>(request.rate);
        for (std::size_t done = 0; done * 2 < values.size();) {
            // Taken at done = 0, 44000, 88000 and so on, so secondStarts[s] is the position at the
            // start of second s.
            if (done % framesPerSecond == 0) {
                secondStarts.push_back(
                    {module.get_current_order(), module.get_current_pattern(), module.get_current_row()});
            }
            // Chunks end on whole seconds, so that the position is taken right at each.
            const std::size_t frames = std::min(
                {chunkFrames, values.size() / 2 - done, framesPerSecond - done % framesPerSecond});
            const std::size_t rendered = module.read_interleaved_stereo(request.rate, frames, values.data() + done * 2);
            // A read of zero frames ends the loop instead of repeating it.
            if (rendered == 0) {
                break;
            }
            done += rendered;
        }
        return values;
    } catch (const std::exception& error) {
        return std::string("libopenmpt refused it: ") + error.what();
    }
}

Render RenderLibxmp(const RenderRequest& request) {
    xmp_context context = xmp_create_context();
    // On a load failure the context is freed here; otherwise it is freed after the module is
    // released below.
    if (xmp_load_module_from_memory(context, request.bytes.data(), static_cast<long>(request.bytes.size())) != 0) {
        xmp_free_context(context);
        return std::string("libxmp refused it");
    }
    std::vector<float> values;
    if (xmp_start_player(context, request.rate, 0) == 0) {
        xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
        xmp_set_player(context, XMP_PLAYER_DSP, 0);
        xmp_set_player(context, XMP_PLAYER_MIX, fullSeparation);
        values.assign(FramesOf(request) * 2, 0.0f);
        std::vector<std::int16_t> chunk(chunkFrames * 2);
        // done counts interleaved values, 2048 per chunk; the copy below stops at the end of
        // values, so the last chunk is cut to fit.
        for (std::size_t done = 0; done < values.size(); done += chunk.size()) {
            const int bytes = static_cast<int>(chunk.size() * sizeof(std::int16_t));
            // A non-zero return stops the loop, and the values not yet filled stay silent.
            if (xmp_play_buffer(context, chunk.data(), bytes, 0) != 0) {
                break;
            }
            for (std::size_t i = 0; i < chunk.size() && done + i < values.size(); ++i) {
                // Uses the WAV reader's scale, where -32768 becomes -1, so all three renders share
                // one full scale.
                values[done + i] = static_cast<float>(chunk[i]) / 32768.0f;
            }
        }
        xmp_end_player(context);
    }
    xmp_release_module(context);
    xmp_free_context(context);
    // For a non-zero length, values is still empty only when the player did not start.
    if (values.empty()) {
        return std::string("libxmp could not start playing it");
    }
    return values;
}

}  // namespace vorlane::compat
