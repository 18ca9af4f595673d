#pragma once
// Reads the 16-bit stereo PCM WAV files that xmrender writes back into values for the measures.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorlane::compat {

struct WavAudio {
    std::int32_t rate = 0;
    std::vector<float> values;  // interleaved left/right, full scale 1 (-32768 is -1)
};

// The audio of a RIFF WAVE file holding one 16-bit stereo PCM "fmt " chunk and one "data" chunk (other
// chunks are passed over); nullopt when the bytes are anything else or end before a chunk does.
std::optional<WavAudio> ReadWav16Stereo(std::span<const std::uint8_t> bytes);

}  // namespace vorlane::compat
