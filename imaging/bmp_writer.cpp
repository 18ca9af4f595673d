/*
 * Turns a BmpFile into a 14-byte file header, a 40-byte info header, the colour table and the
 * pixel bytes, all little-endian. EncodeBmp writes each field exactly as given and takes its sizes
 * from the vectors, not from width and height. The two Encode helpers fill that BmpFile from
 * top-row-first pixels. They flip the rows into bottom-up order and pad each row to BmpStride.
 */
#include "imaging/bmp_writer.h"

#include <algorithm>

namespace vorlane::imaging {
namespace {

// The pixel offset adds 4 bytes per colour-table entry on top of these 54 bytes.
constexpr std::uint32_t headerBytes = 14 + 40;

// Low byte first; only the low 16 bits of value are written.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

// Rounds each row's bits up to whole 32-bit words. For example, width 5 at 24 bits is 120 bits,
// (120 + 31) / 32 = 4 words, or 16 bytes: 15 of colour and 1 of padding.
std::size_t BmpStride(int width, int bitCount) {
    return ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
}

std::vector<std::uint8_t> EncodeBmp(const BmpFile& file) {
    // The casts truncate offsets and size to 32 bits.
    const auto pixelOffset = static_cast<std::uint32_t>(headerBytes + 4 * file.colourTable.size());
    const auto fileSize = static_cast<std::uint32_t>(pixelOffset + file.pixelData.size());
    std::vector<std::uint8_t> out;
    out.reserve(fileSize);
    Put16(out, file.type);
    Put32(out, fileSize);
    Put32(out, 0);  // two reserved words
    Put32(out, pixelOffset);
    // The info header's own size.
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(file.width));
    Put32(out, static_cast<std::uint32_t>(file.height));
    Put16(out, file.planes);
    Put16(out, file.bitCount);
    Put32(out, file.compression);
    // The image size field is the real pixel byte count, row padding included.
    Put32(out, static_cast<std::uint32_t>(file.pixelData.size()));
    Put32(out, 2835);  // 72 dots per inch, both ways
    Put32(out, 2835);
    Put32(out, file.coloursUsed);
    Put32(out, 0);
    for (const Rgb& colour : file.colourTable) {
        out.push_back(colour.blue);
        out.push_back(colour.green);
        out.push_back(colour.red);
        out.push_back(0);
    }
    out.insert(out.end(), file.pixelData.begin(), file.pixelData.end());
    return out;
}

std::vector<std::uint8_t> EncodeIndexedBmp(int width, int height, std::span<const Rgb> palette,
                                           std::span<const std::uint8_t> pixels) {
    const std::size_t stride = BmpStride(width, 8);
    BmpFile file;
    file.width = width;
    file.height = height;
    file.coloursUsed = static_cast<std::uint32_t>(palette.size());
    file.colourTable.assign(palette.begin(), palette.end());
    // resize zero-fills, so the pad bytes at each row's end are zero; pixels must hold at least
    // width x height indices, which is not checked.
    file.pixelData.resize(stride * height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
        // Input row y goes to stored row height - 1 - y, so the top row is stored last.
        std::copy(row, row + width, file.pixelData.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * stride));
    }
    return EncodeBmp(file);
}

std::vector<std::uint8_t> EncodeRgbBmp(int width, int height, std::span<const Rgb> pixels) {
    const std::size_t stride = BmpStride(width, 24);
    BmpFile file;
    file.width = width;
    file.height = height;
    // The colour table stays empty and coloursUsed stays 0, as a 24-bit file needs no palette.
    file.bitCount = 24;
    file.pixelData.resize(stride * height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = file.pixelData.data() + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const Rgb& colour = pixels[static_cast<std::size_t>(y) * width + x];
            *out++ = colour.blue;
            *out++ = colour.green;
            *out++ = colour.red;
        }
    }
    return EncodeBmp(file);
}

}  // namespace vorlane::imaging
