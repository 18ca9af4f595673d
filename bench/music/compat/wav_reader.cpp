/*
 * Walks the chunks of a RIFF WAVE file after its 12-byte header, checking each chunk's length
 * against the bytes left before reading it. The "fmt " chunk must come before "data": it gives the
 * rate and rejects anything but 16-bit stereo PCM. The first "data" chunk found is converted to
 * values and ends the walk.
 */
#include "bench/music/compat/wav_reader.h"

#include <cstring>

namespace vorlane::compat {
namespace {

constexpr std::size_t chunkHeaderBytes = 8;
constexpr std::size_t formatBytes = 16;
constexpr std::uint16_t pcmFormat = 1;
constexpr std::int32_t maxRate = 1'000'000;

// Reads little-endian; returning 32 bits lets Get32 shift the upper half by 16.
std::uint32_t Get16(const std::uint8_t* at) { return static_cast<std::uint32_t>(at[0] | at[1] << 8); }

std::uint32_t Get32(const std::uint8_t* at) { return Get16(at) | Get16(at + 2) << 16; }

bool IsTag(const std::uint8_t* at, const char* tag) { return std::memcmp(at, tag, 4) == 0; }

struct Format {
    std::int32_t rate = 0;
};

std::optional<Format> ReadFormat(std::span<const std::uint8_t> chunk) {
    if (chunk.size() < formatBytes) {
        return std::nullopt;
    }
    const std::uint8_t* at = chunk.data();
    const std::uint32_t rate = Get32(at + 4);
    // The fields sit at these offsets: format tag 0, channels 2, rate 4 and bits per sample 14.
    if (Get16(at) != pcmFormat || Get16(at + 2) != 2 || Get16(at + 14) != 16 || rate == 0 || rate > maxRate) {
        return std::nullopt;
    }
    return Format{static_cast<std::int32_t>(rate)};
}

std::vector<float> ReadValues(std::span<const std::uint8_t> chunk) {
    // Each stereo frame is four bytes and gives two values; the caller has already checked that
    // the length is a multiple of 4.
    std::vector<float> values(chunk.size() / 4 * 2);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Casting to int16 restores the sign, so 0xFFFF becomes -1 and then -1/32768.
        const auto value = static_cast<std::int16_t>(Get16(chunk.data() + 2 * i));
        values[i] = static_cast<float>(value) / 32768.0f;
    }
    return values;
}

}  // namespace

std::optional<WavAudio> ReadWav16Stereo(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || !IsTag(bytes.data(), "RIFF") || !IsTag(bytes.data() + 8, "WAVE")) {
        return std::nullopt;
    }
    std::optional<Format> format;
    std::size_t at = 12;
    while (bytes.size() - at >= chunkHeaderBytes) {
        const std::uint8_t* header = bytes.data() + at;
        const std::size_t length = Get32(header + 4);
        at += chunkHeaderBytes;
        // Compared against the bytes left rather than computed as at + length, so a huge length
        // cannot wrap.
        if (length > bytes.size() - at) {
            return std::nullopt;
        }
        const std::span<const std::uint8_t> chunk = bytes.subspan(at, length);
        if (IsTag(header, "fmt ")) {
            format = ReadFormat(chunk);
            if (!format) {
                return std::nullopt;
            }
        } else if (IsTag(header, "data")) {
            if (!format || length % 4 != 0) {
                return std::nullopt;
            }
            return WavAudio{format->rate, ReadValues(chunk)};
        }
        // Chunks are padded to an even length.
        at += length + (length & 1);
        // Keeps at within bytes, so the loop's bytes.size() - at cannot wrap.
        if (at > bytes.size()) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace vorlane::compat
