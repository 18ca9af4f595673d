#pragma once
// The three renders compared: ours, libopenmpt's and libxmp's, each as interleaved stereo values with
// full scale 1, or the one line that says why there is none.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vorlane::compat {

struct RenderRequest {
    std::filesystem::path module;
    std::span<const std::uint8_t> bytes;  // the module file's contents
    std::int32_t rate = 44000;
    double seconds = 60.0;
};

using Render = std::variant<std::vector<float>, std::string>;

// Our engine's render, from the xmrender program at xmrenderPath.
Render RenderOurs(const RenderRequest& request, const std::filesystem::path& xmrenderPath);

// Where a song is, for pointing at a passage.
struct SongPosition {
    int order = 0;
    int pattern = 0;
    int row = 0;
};

// libopenmpt: linear interpolation, stereo separation 100%, no dither, repeating forever. secondStarts
// receives where the song is at the start of each whole second rendered.
Render RenderLibopenmpt(const RenderRequest& request, std::vector<SongPosition>& secondStarts);

// libxmp: linear interpolation, no DSP effects, mix 100, looping forever.
Render RenderLibxmp(const RenderRequest& request);

}  // namespace vorlane::compat
