#pragma once
// Reads back a 16-bit PCM WAV file as the program writes it, chunk by chunk.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vorlane {

struct WavSound {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> values;  // interleaved
};

// Nothing when the file is missing, is not RIFF/WAVE, or holds anything but 16-bit PCM.
inline std::optional<WavSound> ReadWavFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto u16 = [&bytes](std::size_t at) { return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8); };
    const auto u32 = [&u16](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const auto tag = [&bytes](std::size_t at) { return std::string(bytes.begin() + at, bytes.begin() + at + 4); };
    if (bytes.size() < 12 || tag(0) != "RIFF" || tag(8) != "WAVE") return std::nullopt;

    WavSound sound;
    bool pcm16 = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = u32(at + 4);
        const std::size_t body = at + 8;
        if (size > bytes.size() - body) return std::nullopt;
        if (tag(at) == "fmt " && size >= 16) {
            pcm16 = u16(body) == 1 && u16(body + 14) == 16;
            sound.channels = static_cast<int>(u16(body + 2));
            sound.rate = static_cast<int>(u32(body + 4));
        } else if (tag(at) == "data") {
            for (std::size_t v = body; v + 1 < body + size; v += 2) {
                sound.values.push_back(static_cast<std::int16_t>(u16(v)));
            }
        }
        at = body + size + (size & 1);
    }
    if (!pcm16) return std::nullopt;
    return sound;
}

}  // namespace vorlane
