/*
 * Builds a PNG in memory: the signature, then IHDR, a single IDAT and IEND chunks. The IDAT holds
 * a zlib stream of stored deflate blocks. EncodePng gives every row a filter byte of 0 (none).
 * StoredZlib splits the rows into blocks and ends the stream with the Adler-32 of those filtered
 * bytes. PutChunk writes the length, type and data, then the CRC over type and data, so every
 * chunk goes through it.
 */
#include "imaging/png_writer.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vorlane::imaging {
namespace {

// The largest length a stored block's 16-bit LEN field can hold.
constexpr std::size_t largestStoredBlock = 65535;

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers type and data but not the length field just written, so it starts here.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, PngCrc(std::span(out).subspan(typeAt)));
}

// Reducing modulo 65521 at every byte keeps a and b below 65521, so the sums never overflow 32
// bits; the result packs b above a.
std::uint32_t Adler32(std::span<const std::uint8_t> bytes) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<std::uint8_t> StoredZlib(std::span<const std::uint8_t> raw) {
    // The zlib header: 0x78 is deflate with a 32 KB window, and 0x01 makes the 16-bit pair a
    // multiple of 31 (0x7801 = 30721 = 31 x 991), as the header check requires.
    std::vector<std::uint8_t> out = {0x78, 0x01};
    std::size_t at = 0;
    // A do-while, so empty raw data (height 0) still gets one final empty block and the stream
    // stays valid.
    do {
        const std::size_t length = std::min(largestStoredBlock, raw.size() - at);
        const bool last = at + length == raw.size();
        // BFINAL in bit 0 and type 00 (stored); the rest of this byte is padding to the byte
        // boundary a stored block starts at.
        out.push_back(last ? 1 : 0);
        // LEN little-endian, then NLEN as its ones' complement. For example, 70000 raw bytes give
        // a 65535-byte block and a last block of 4465.
        out.push_back(static_cast<std::uint8_t>(length));
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(~length));
        out.push_back(static_cast<std::uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    PutBig32(out, Adler32(raw));
    return out;
}

}  // namespace

std::uint32_t PngCrc(std::span<const std::uint8_t> bytes) {
    // Reflected CRC-32 with polynomial 0xEDB88320, starting from all ones and inverted at the end.
    // 0u - (crc & 1) is all ones when the low bit is set, so the polynomial is XORed in without a
    // branch.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::vector<std::uint8_t> EncodePng(int width, int height, PngColour colour, std::span<const std::uint8_t> pixels) {
    // Colour type 6 (RGBA) has 4 channels and type 2 (RGB) has 3.
    const std::size_t channels = colour == PngColour::Rgba ? 4 : 3;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
    std::vector<std::uint8_t> raw;
    // Each row takes one filter byte plus its pixel bytes; pixels must hold height x rowBytes
    // bytes.
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y * rowBytes);
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, static_cast<std::uint32_t>(width));
    PutBig32(header, static_cast<std::uint32_t>(height));
    // Bit depth 8, then colour type, and compression, filter and interlace methods all 0.
    header.insert(header.end(), {8, static_cast<std::uint8_t>(colour), 0, 0, 0});
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", StoredZlib(raw));
    // IEND carries no data, so its CRC covers only the type.
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace vorlane::imaging
