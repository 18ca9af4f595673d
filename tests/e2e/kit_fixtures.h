#pragma once
// Files for test kits, made by our own writers, and the sound a kit's module must make.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "imaging/bmp_writer.h"
#include "imaging/png_writer.h"
#include "music/engine.h"
#include "music/xm_loader.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane::kit_fixtures {

using Bytes = std::vector<std::uint8_t>;

inline void Save(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The picture of pixel (x, y) = colour(x, y), as an RGB PNG.
inline Bytes PngOf(int width, int height, const std::function<imaging::Rgb(int, int)>& colour) {
    Bytes rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const imaging::Rgb c = colour(x, y);
            rgb.insert(rgb.end(), {c.red, c.green, c.blue});
        }
    }
    return imaging::EncodePng(width, height, imaging::PngColour::Rgb, rgb);
}

// A 101 x 3 logo with a colour of its own in every pixel, none dark enough to be see-through;
// centred in its band it lands at x = (640 - 101) / 2 = 269, y = (80 - 3) / 2 = 38 within the band.
inline imaging::Rgb StripeColour(int x, int y) {
    return imaging::Rgb{static_cast<std::uint8_t>(40 + 2 * x), static_cast<std::uint8_t>(250 - 60 * y), 200};
}
inline constexpr int stripeWidth = 101;
inline constexpr int stripeHeight = 3;
inline constexpr int stripeLeft = 269;
inline constexpr int stripeTopInBand = 38;

// A module of its own: a looped square wave playing a short tune, slides and all, loud enough
// that the two engines' headrooms tell apart.
inline Bytes SquareTune() {
    std::vector<std::int8_t> square(32);
    for (std::size_t k = 0; k < square.size(); ++k) square[k] = k < 16 ? 90 : -90;
    XmSample sample = XmSample::Pcm8(square);
    sample.loop = XmLoop::Forward;
    sample.loopStart = 0;
    sample.loopLength = 32;
    XmModule module = XmModule::OneSample(sample, 32);
    XmPattern& pattern = module.patterns[0];
    pattern.At(0, 0) = XmCell{49, 1, 0, 0, 0};
    pattern.At(8, 0) = XmCell{56, 1, 0x30, 0x01, 0x04};  // quieter, sliding up
    pattern.At(16, 0) = XmCell{44, 1, 0, 0x0A, 0x02};    // volume slide down
    pattern.At(24, 0) = XmCell{kXmKeyOff, 0, 0, 0, 0};
    return WriteXm(module);
}

// The module rendered offline from its start by an engine of its own, read and played in mode:
// `values` interleaved values at rate; empty when it does not load.
inline std::vector<std::int16_t> RenderOffline(const Bytes& module, PlayMode mode, std::int32_t rate,
                                               std::size_t values) {
    const LoadResult loaded = LoadXm(module, LoadOptions{.trackerLayouts = mode == PlayMode::Tracker});
    if (loaded.song == nullptr) return {};
    std::vector<std::int16_t> rendered(values);
    Engine engine(rate, mode);
    engine.Start(*loaded.song);
    engine.Render(rendered);
    return rendered;
}

}  // namespace vorlane::kit_fixtures
