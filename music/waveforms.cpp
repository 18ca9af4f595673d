#include "music/waveforms.h"

#include "music/modulators.h"

namespace vorlane {

std::int32_t WaveMagnitude(std::uint8_t waveform, std::int8_t phase) {
    switch (waveform & 3) {
        case 0:
            return SineMagnitude(phase);
        case 1:
            // 0, 8 .. 248 over the first half cycle, 255 down to 7 over the second: with the sign the
            // phase gives, one straight ramp that jumps back at the cycle's end.
            return phase >= 0 ? phase * 8 : 255 - (phase + 32) * 8;
        default:
            return 255;
    }
}

}  // namespace vorlane
