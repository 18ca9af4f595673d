#include "platform/bitmap.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/byte_reader.h"
#include "platform/resources.h"

namespace vorlane::platform {
namespace {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::uint32_t infoHeaderSize = 40;  // the smallest header with the fields read here
constexpr std::uint64_t largestFile = 64u << 20;

using Reader = ByteReader;

std::uint32_t PaletteColour(const Reader& file, std::size_t paletteStart, std::uint32_t count,
                            std::uint32_t index) {
    if (index >= count) return 0;
    const std::size_t at = paletteStart + index * 4;  // blue, green, red, unused
    return file.U8(at + 2) << 16 | file.U8(at + 1) << 8 | file.U8(at);
}

std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view path) {
    std::ifstream in(std::string(path), std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > largestFile) return std::nullopt;
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

// Nearest-pixel scaling, the way a loader sizes a picture on request.
Bitmap Scale(const Bitmap& picture, int width, int height) {
    Bitmap scaled{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        const int sourceY = static_cast<int>(static_cast<std::int64_t>(y) * picture.height / height);
        for (int x = 0; x < width; ++x) {
            const int sourceX = static_cast<int>(static_cast<std::int64_t>(x) * picture.width / width);
            scaled.pixels[static_cast<std::size_t>(y) * width + x] = picture.At(sourceX, sourceY);
        }
    }
    return scaled;
}

}  // namespace

std::optional<Bitmap> DecodeBmp(std::span<const std::uint8_t> bytes) {
    const Reader file{bytes};
    if (bytes.size() < fileHeaderSize + infoHeaderSize || file.U8(0) != 'B' || file.U8(1) != 'M') {
        return std::nullopt;
    }
    const std::uint32_t pixelStart = file.U32(10);
    const std::uint32_t headerSize = file.U32(14);
    const auto width = static_cast<std::int32_t>(file.U32(18));
    const auto storedHeight = static_cast<std::int32_t>(file.U32(22));
    const std::uint32_t bitCount = file.U16(28);
    const std::uint32_t compression = file.U32(30);
    const std::uint32_t coloursUsed = file.U32(46);

    const bool topDown = storedHeight < 0;
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(storedHeight) : storedHeight;
    const bool knownDepth =
        bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
    if (headerSize < infoHeaderSize || compression != 0 || !knownDepth || width < 1 ||
        width > Surface::maxSide || height < 1 || height > Surface::maxSide) {
        return std::nullopt;
    }

    const std::size_t paletteStart = fileHeaderSize + headerSize;
    std::uint32_t paletteCount = 0;
    if (bitCount <= 8) {
        paletteCount = coloursUsed != 0 ? coloursUsed : 1u << bitCount;
        if (paletteCount > 256u || paletteStart + paletteCount * 4u > bytes.size()) return std::nullopt;
    }
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
    if (pixelStart > bytes.size() || rowBytes * height > bytes.size() - pixelStart) return std::nullopt;

    Bitmap picture{width, static_cast<int>(height),
                   std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < picture.height; ++y) {
        const int storedRow = topDown ? y : picture.height - 1 - y;
        const std::size_t row = pixelStart + static_cast<std::size_t>(storedRow) * rowBytes;
        for (int x = 0; x < width; ++x) {
            std::uint32_t colour = 0;
            if (bitCount <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bitCount;
                const std::uint32_t shift = 8 - bitCount - bit % 8;
                const std::uint32_t index = file.U8(row + bit / 8) >> shift & ((1u << bitCount) - 1);
                colour = PaletteColour(file, paletteStart, paletteCount, index);
            } else {
                const std::size_t at = row + static_cast<std::size_t>(x) * (bitCount / 8);
                colour = file.U8(at + 2) << 16 | file.U8(at + 1) << 8 | file.U8(at);
            }
            picture.pixels[static_cast<std::size_t>(y) * width + x] = colour;
        }
    }
    return picture;
}

std::optional<Bitmap> LoadBitmap(std::string_view name, int width, int height) {
    std::optional<Bitmap> picture = DecodeBmp(FindResource("BITMAP", name));
    if (!picture) {
        if (std::optional<std::vector<std::uint8_t>> file = ReadFile(name)) picture = DecodeBmp(*file);
    }
    if (!picture) return std::nullopt;
    const int scaledWidth = width > 0 ? std::min(width, Surface::maxSide) : picture->width;
    const int scaledHeight = height > 0 ? std::min(height, Surface::maxSide) : picture->height;
    if (scaledWidth == picture->width && scaledHeight == picture->height) return picture;
    return Scale(*picture, scaledWidth, scaledHeight);
}

bool StretchCopy(const Bitmap& bitmap, const Rect& source, Surface& target) {
    if (source.IsEmpty()) return false;
    std::uint16_t* pixels = target.Lock();
    if (pixels == nullptr) return false;
    const int width = target.Width();
    const int height = target.Height();
    for (int y = 0; y < height; ++y) {
        const std::int64_t sourceY = source.top + static_cast<std::int64_t>(y) * source.Height() / height;
        for (int x = 0; x < width; ++x) {
            const std::int64_t sourceX = source.left + static_cast<std::int64_t>(x) * source.Width() / width;
            const bool inside = sourceX >= 0 && sourceX < bitmap.width && sourceY >= 0 && sourceY < bitmap.height;
            const std::uint32_t colour =
                inside ? bitmap.At(static_cast<int>(sourceX), static_cast<int>(sourceY)) : 0;
            pixels[static_cast<std::size_t>(y) * width + x] = ReduceToRgb565(colour);
        }
    }
    target.Unlock();
    return true;
}

}  // namespace vorlane::platform
