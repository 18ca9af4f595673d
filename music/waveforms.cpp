#include "music/waveforms.h"

#include <array>

namespace vorlane {

namespace {

// Half a sine cycle in 32 steps, as trackers have always tabled it.
constexpr std::array<std::int32_t, 32> kSineTable = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                                     224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                                     212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

}  // namespace

std::int32_t WaveMagnitude(std::uint8_t waveform, std::int8_t phase) {
    switch (waveform & 3) {
        case 0:
            return kSineTable[static_cast<std::size_t>(phase & 31)];
        case 1:
            // 0, 8 .. 248 over the first half cycle, 255 down to 7 over the second: with the sign the
            // phase gives, one straight ramp that jumps back at the cycle's end.
            return phase >= 0 ? phase * 8 : 255 - (phase + 32) * 8;
        default:
            return 255;
    }
}

}  // namespace vorlane
