/*
 * Decodes BMP bytes into 0xRRGGBB pixels, refusing with a one-line reason any layout it does not
 * read, and loads named pictures. LoadBitmap tries the embedded resource first and then the file
 * on disk, passing either through DecodeBmp, and then scales the result by nearest pixel if a size
 * is asked for. StretchCopy then maps a rectangle of a decoded bitmap onto a whole 16-bit surface.
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/byte_reader.h"
#include "platform/resources.h"

namespace vorlane::platform {
namespace {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::uint32_t infoHeaderSize = 40;  // the smallest header with the fields read here
// 64u << 20 is 64 MiB; ReadFile refuses any larger file before it allocates.
constexpr std::uint64_t largestFile = 64u << 20;
constexpr std::uint32_t bitFields = 3;  // compression type: channels placed by stored masks

using Reader = ByteReader;

// An index past the table's entries gives black rather than a colour read from beyond the table.
// Each entry is 4 bytes, so index 3 with the table at 54 reads bytes 66 to 68 as blue, green and
// red.
std::uint32_t PaletteColour(const Reader& file, std::size_t paletteStart, std::uint32_t count,
                            std::uint32_t index) {
    if (index >= count) return 0;
    const std::size_t at = paletteStart + index * 4;  // blue, green, red, unused
    return file.U8(at + 2) << 16 | file.U8(at + 1) << 8 | file.U8(at);
}

// Where red, green and blue lie in a 16- or 32-bit pixel.
struct ChannelMasks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;

    // Each channel is scaled to 8 bits and packed as 0xRRGGBB.
    std::uint32_t Colour(std::uint32_t pixel) const {
        return Widen(pixel, red) << 16 | Widen(pixel, green) << 8 | Widen(pixel, blue);
    }

    // The channel's bits scaled to 0..255, so that its largest value becomes 255.
    static std::uint32_t Widen(std::uint32_t pixel, std::uint32_t mask) {
        if (mask == 0) return 0;
        // The mask's low zero bits give the shift. For 0x7C00 the shift is 10 and largest is 31,
        // so a value of 16 becomes (16*255+15)/31 = 132, rounded to the nearest.
        const int shift = std::countr_zero(mask);
        const std::uint64_t largest = mask >> shift;
        const std::uint64_t value = (pixel & mask) >> shift;
        return static_cast<std::uint32_t>((value * 255 + largest / 2) / largest);
    }
};

// The masks stored after the 40-byte header (or in a larger header's same place), or the usual
// layouts without them: 5-5-5 for 16 bits, 8-8-8 for 32.
ChannelMasks MasksOf(const Reader& file, bool stored, std::uint32_t bitCount) {
    // Offsets 54, 58 and 62 lie just past the 14-byte file header and the 40-byte info header.
    if (stored) return {file.U32(54), file.U32(58), file.U32(62)};
    if (bitCount == 16) return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view path) {
    std::ifstream in(std::string(path), std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A failed tellg returns -1, which this check also refuses.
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
        // The source row is y*height/height rounded down, computed in 64 bits so that the product
        // cannot overflow. Halving a 100-row picture maps row 3 to row 6; enlarging repeats rows.
        const int sourceY = static_cast<int>(static_cast<std::int64_t>(y) * picture.height / height);
        for (int x = 0; x < width; ++x) {
            const int sourceX = static_cast<int>(static_cast<std::int64_t>(x) * picture.width / width);
            scaled.pixels[static_cast<std::size_t>(y) * width + x] = picture.At(sourceX, sourceY);
        }
    }
    return scaled;
}

}  // namespace

std::string SizeLimitText() {
    return "pictures of 1 to " + std::to_string(Surface::maxSide) + " pixels a side and " +
           std::to_string(maxBitmapPixels) + " in all are read";
}

std::optional<Bitmap> DecodeBmp(std::span<const std::uint8_t> bytes, std::string* reason) {
    // The reason is stored only when the caller passed somewhere to put it.
    const auto refuse = [reason](std::string why) -> std::optional<Bitmap> {
        if (reason != nullptr) *reason = std::move(why);
        return std::nullopt;
    };
    const Reader file{bytes};
    if (bytes.size() < 2 || file.U8(0) != 'B' || file.U8(1) != 'M') return refuse("not a BMP file");
    // At 54 bytes or more, every header field read below lies inside the file.
    if (bytes.size() < fileHeaderSize + infoHeaderSize) {
        return refuse("cut short: " + std::to_string(bytes.size()) + " bytes, less than its headers");
    }
    const std::uint32_t pixelStart = file.U32(10);
    const std::uint32_t headerSize = file.U32(14);
    const auto width = static_cast<std::int32_t>(file.U32(18));
    const auto storedHeight = static_cast<std::int32_t>(file.U32(22));
    const std::uint32_t bitCount = file.U16(28);
    const std::uint32_t compression = file.U32(30);
    const std::uint32_t coloursUsed = file.U32(46);

    const bool topDown = storedHeight < 0;
    // A negative height marks rows stored top to bottom. It is negated in 64 bits so that
    // INT32_MIN does not overflow.
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(storedHeight) : storedHeight;
    // A header shorter than 40 bytes is the older OS/2 layout, where the fields sit elsewhere.
    if (headerSize < infoHeaderSize) return refuse("an OS/2 BMP, which is not read; save it as a Windows BMP");
    const bool knownDepth =
        bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
    if (!knownDepth) {
        return refuse(std::to_string(bitCount) + " bits per pixel; 1, 4, 8, 16, 24 and 32 are read");
    }
    // Bit fields are honoured only at 16 and 32 bits; at any other depth they count as compression
    // and are refused.
    const bool maskedChannels = compression == bitFields && (bitCount == 16 || bitCount == 32);
    if (compression != 0 && !maskedChannels) return refuse("compressed; save it uncompressed");
    // These bounds are checked before any size is multiplied, so rowBytes*height below stays
    // small.
    if (width < 1 || width > Surface::maxSide || height < 1 || height > Surface::maxSide ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > maxBitmapPixels) {
        return refuse(std::to_string(width) + "x" + std::to_string(height) + "; " + SizeLimitText());
    }

    // The table follows the info header, whatever its length; a 124-byte header puts it at 138.
    const std::size_t paletteStart = fileHeaderSize + headerSize;
    std::uint32_t paletteCount = 0;
    if (bitCount <= 8) {
        // coloursUsed 0 means a full table of 2^bitCount entries, which is 256 at 8 bits.
        paletteCount = coloursUsed != 0 ? coloursUsed : 1u << bitCount;
        if (paletteCount > 256u) return refuse("a colour table of " + std::to_string(paletteCount) + " entries; 256 at most");
        if (paletteStart + paletteCount * 4u > bytes.size()) return refuse("cut short inside its colour table");
    }
    const ChannelMasks masks = bitCount == 16 || bitCount == 32
                                   ? MasksOf(file, maskedChannels, bitCount)
                                   : ChannelMasks{};
    // Each row is padded to a multiple of 4 bytes. Width 3 at 24 bits is 72 bits, giving
    // (72+31)/32*4 = 12 bytes: 9 used and 3 padding.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
    // pixelStart is tested first so that the subtraction cannot wrap.
    if (pixelStart > bytes.size() || rowBytes * height > bytes.size() - pixelStart) {
        return refuse("cut short: " + std::to_string(bytes.size()) + " bytes, its pixels need " +
                      std::to_string(std::uint64_t{pixelStart} + rowBytes * height));
    }

    Bitmap picture{width, static_cast<int>(height),
                   std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < picture.height; ++y) {
        // A bottom-up file stores the picture's last row first.
        const int storedRow = topDown ? y : picture.height - 1 - y;
        const std::size_t row = pixelStart + static_cast<std::size_t>(storedRow) * rowBytes;
        for (int x = 0; x < width; ++x) {
            std::uint32_t colour = 0;
            if (bitCount <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bitCount;
                // Indices are packed most significant bits first. At 4 bits, x=0 has shift 4 (the
                // high nibble) and x=1 has shift 0; at 1 bit, x=2 has shift 5.
                const std::uint32_t shift = 8 - bitCount - bit % 8;
                const std::uint32_t index = file.U8(row + bit / 8) >> shift & ((1u << bitCount) - 1);
                colour = PaletteColour(file, paletteStart, paletteCount, index);
            } else if (bitCount == 24) {
                const std::size_t at = row + static_cast<std::size_t>(x) * 3;
                // Each 24-bit pixel is stored blue, green, red.
                colour = file.U8(at + 2) << 16 | file.U8(at + 1) << 8 | file.U8(at);
            } else {
                const std::size_t at = row + static_cast<std::size_t>(x) * (bitCount / 8);
                colour = masks.Colour(bitCount == 16 ? file.U16(at) : file.U32(at));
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
    // A width or height of 0 or less keeps the picture's own size; larger requests are clamped to
    // Surface::maxSide.
    const int scaledWidth = width > 0 ? std::min(width, Surface::maxSide) : picture->width;
    const int scaledHeight = height > 0 ? std::min(height, Surface::maxSide) : picture->height;
    if (scaledWidth == picture->width && scaledHeight == picture->height) return picture;
    return Scale(*picture, scaledWidth, scaledHeight);
}

// Fills every target pixel by nearest pixel from source, reduced to RGB565; source points outside
// the bitmap give black. Returns false, with nothing drawn, for an empty source or a surface that
// will not lock.
bool StretchCopy(const Bitmap& bitmap, const Rect& source, Surface& target) {
    if (source.IsEmpty()) return false;
    std::uint16_t* pixels = target.Lock();
    if (pixels == nullptr) return false;
    const int width = target.Width();
    const int height = target.Height();
    for (int y = 0; y < height; ++y) {
        // The source rectangle may reach past the bitmap's edges, so coordinates are kept in 64
        // bits and tested below before At is called.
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
