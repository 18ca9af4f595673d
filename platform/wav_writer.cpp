/*
 * Writes a 44-byte WAV header with zero sizes when a file opens, appends raw 16-bit samples, and
 * on Close seeks back to rewrite the header with the counted data size. The failed flag gathers
 * any short write from Open and Write so that Close reports it; Close also runs from a second Open
 * and from the destructor.
 */
#include "platform/wav_writer.h"

#include <array>
#include <bit>

namespace vorlane::platform {
namespace {

// fwrite copies the int16 values byte for byte and WAV stores them little-endian, so any other
// native byte order is refused at compile time.
static_assert(std::endian::native == std::endian::little, "samples are written as they lie in memory");

constexpr std::uint32_t headerBytes = 44;
// The RIFF size at offset 4 is 36 plus the data size, so capping data at 2^32-1 minus 44 keeps
// both 32-bit size fields from overflowing.
constexpr std::uint32_t maxDataBytes = 0xFFFFFFFFu - headerBytes;

void Put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value) {
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

// Byte rate and block align follow from 2 channels of 2 bytes, 4 bytes a frame: at 44000 Hz the
// byte rate is 176000.
std::array<std::uint8_t, headerBytes> Header(int rate, std::uint32_t dataBytes) {
    std::array<std::uint8_t, headerBytes> h{};
    const auto text = [&h](int at, const char* s) {
        for (int i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(s[i]);
    };
    text(0, "RIFF");
    Put32(&h[4], headerBytes - 8 + dataBytes);
    text(8, "WAVE");
    text(12, "fmt ");
    Put32(&h[16], 16);
    Put16(&h[20], 1);  // PCM
    Put16(&h[22], 2);  // stereo
    Put32(&h[24], static_cast<std::uint32_t>(rate));
    Put32(&h[28], static_cast<std::uint32_t>(rate) * 4);
    Put16(&h[32], 4);
    Put16(&h[34], 16);
    text(36, "data");
    Put32(&h[40], dataBytes);
    return h;
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, int frameRate) {
    Close();
    file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    rate = frameRate;
    dataBytes = 0;
    const auto header = Header(rate, 0);
    failed = std::fwrite(header.data(), 1, header.size(), file) != header.size();
    return !failed;
}

bool WavWriter::Write(std::span<const std::int16_t> values) {
    if (file == nullptr) {
        return false;
    }
    std::size_t bytes = values.size_bytes();
    // Clamps to the room left, rounded down to whole 4-byte frames: with 6 bytes of room, 4 are
    // written, the rest is dropped and Write still returns true.
    if (bytes > maxDataBytes - dataBytes) {
        bytes = (maxDataBytes - dataBytes) & ~std::size_t{3};
    }
    if (bytes > 0 && std::fwrite(values.data(), 1, bytes, file) != bytes) {
        failed = true;
    }
    dataBytes += static_cast<std::uint32_t>(bytes);
    return !failed;
}

bool WavWriter::Close() {
    if (file == nullptr) {
        return false;
    }
    // The header is rewritten even after a failed write, with ok already false; fclose is called
    // before ok is tested, so the file is always closed.
    bool ok = !failed;
    const auto header = Header(rate, dataBytes);
    ok = ok && std::fseek(file, 0, SEEK_SET) == 0 &&
         std::fwrite(header.data(), 1, header.size(), file) == header.size();
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    return ok;
}

}  // namespace vorlane::platform
