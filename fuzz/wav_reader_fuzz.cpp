// Feeds arbitrary bytes to the compat program's WAV reader. Any read outside the bytes is the
// sanitizers' to catch; audio it accepts must hold whole frames of values in [-1, 1).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "bench/music/compat/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto audio = vorlane::compat::ReadWav16Stereo(std::span<const std::uint8_t>(data, size));
    if (!audio) {
        return 0;
    }
    if (audio->rate <= 0 || audio->values.size() % 2 != 0 || audio->values.size() * 2 > size) {
        std::fprintf(stderr, "wav_reader_fuzz: rate %d with %zu values from %zu bytes\n", audio->rate,
                     audio->values.size(), size);
        std::abort();
    }
    for (const float value : audio->values) {
        if (!(value >= -1.0f && value < 1.0f)) {
            std::fprintf(stderr, "wav_reader_fuzz: value %f\n", static_cast<double>(value));
            std::abort();
        }
    }
    return 0;
}
