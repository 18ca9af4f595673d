/*
 * Decodes uncompressed BMPs of at least 8 bits per pixel from a resource stream or from bytes in
 * memory through one templated Decode. Decode reads both headers in one read and refuses
 * unsupported or oversized headers. It then reads the colour table into 256 entries, and each
 * stored row into its place so that pixels end up top row first. The result is built in a local
 * image and moved out only on success.
 */
#include "effects/bmp_image.h"

#include <cstdlib>
#include <limits>
#include <optional>

#include "platform/byte_reader.h"
#include "platform/memory_file.h"
#include "effects/pixel_tables.h"
#include "effects/resource_stream.h"

namespace vorlane {
namespace {

constexpr std::int32_t fileHeaderBytes = 14;
constexpr std::int32_t infoHeaderBytes = 40;
constexpr std::uint32_t maxColours = 256;

struct BmpHeader {
    std::uint16_t type;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::uint32_t coloursUsed;
};

// Both headers, or nothing when the file is shorter than they are.
template <class Reader>
std::optional<BmpHeader> ReadHeader(Reader& stream) {
    std::uint8_t bytes[fileHeaderBytes + infoHeaderBytes] = {};
    if (stream.Read(bytes, sizeof bytes) != static_cast<std::int32_t>(sizeof bytes)) return std::nullopt;
    const platform::ByteReader fields{bytes};
    // Offsets count from the start of the file header: 18 and 22 are width and height, 28 the bit
    // count, 30 the compression and 46 the colours used.
    return BmpHeader{
        .type = static_cast<std::uint16_t>(fields.U16(0)),
        .width = static_cast<std::int32_t>(fields.U32(18)),
        .height = static_cast<std::int32_t>(fields.U32(22)),
        .planes = static_cast<std::uint16_t>(fields.U16(26)),
        .bitCount = static_cast<std::uint16_t>(fields.U16(28)),
        .compression = fields.U32(30),
        .coloursUsed = fields.U32(46),
    };
}

bool IsReadable(const BmpHeader& header) {
    // 0x4D42 is "BM" read little-endian.
    return header.planes == 1 && header.compression == 0 && header.bitCount >= 8 &&
           header.type == 0x4D42;
}

// Refuses what no sane picture has; after this every size product fits comfortably in 64 bits.
bool IsSane(const BmpHeader& header) {
    return header.bitCount <= 32 && header.width > 0 && header.width <= maxBmpDimension &&
           header.height != 0 && std::abs(static_cast<std::int64_t>(header.height)) <= maxBmpDimension &&
           header.coloursUsed <= maxColours;
}

template <class Reader>
std::unique_ptr<std::uint32_t[]> ReadColourTable(Reader& stream, std::uint32_t count) {
    std::uint8_t stored[maxColours * 4] = {};
    // The buffer starts zeroed, so entries the file does not supply stay 0. All 256 entries are
    // converted whatever count is.
    stream.Read(stored, static_cast<std::int32_t>(count * 4));
    auto table = std::make_unique<std::uint32_t[]>(maxColours);
    for (std::uint32_t k = 0; k < maxColours; ++k) {
        const std::uint8_t* entry = stored + 4 * k;  // blue, green, red, reserved
        // Stored bytes blue 0x10, green 0x20, red 0x30 become 0x102030, with red in the low byte.
        table[k] = entry[2] | static_cast<std::uint32_t>(entry[1]) << 8 |
                   static_cast<std::uint32_t>(entry[0]) << 16;
    }
    return table;
}

// Reads a whole BMP file through a clamped reader (a MemoryFile or a ResourceStream).
template <class Reader>
int Decode(Reader& stream, BmpImage& image) {
    const std::optional<BmpHeader> read = ReadHeader(stream);
    if (!read || !IsReadable(*read) || !IsSane(*read)) return bmpRefused;
    const BmpHeader& header = *read;

    // Rows are padded to 4 bytes. 24 bits at width 5 gives (120 + 31) >> 3 = 18, masked down to
    // 16; width 3 gives 103 >> 3 = 12.
    const std::int64_t stride = ((std::int64_t{header.bitCount} * header.width + 31) >> 3) & ~std::int64_t{3};
    const std::int64_t rows = std::abs(static_cast<std::int64_t>(header.height));
    // With both sides at most 16384 and at most 32 bits per pixel the product cannot overflow, and
    // this cap bounds the one allocation below.
    if (stride * rows > maxBmpPixelBytes) return bmpRefused;

    BmpImage loaded;
    loaded.width = header.width;
    loaded.height = header.height;
    loaded.bitsPerPixel = header.bitCount;
    loaded.stride = static_cast<std::uint32_t>(stride);

    std::uint32_t colours = header.coloursUsed;
    // An 8-bit file whose colours-used field is 0 has a full 256-entry table; a deeper file with 0
    // gets no palette.
    if (colours == 0 && header.bitCount == 8) colours = maxColours;
    if (colours > 0) loaded.palette = ReadColourTable(stream, colours);

    // Zero-filled, so rows the resource does not supply stay black.
    loaded.pixels = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(stride * rows));
    const bool bottomUp = header.height > 0;
    for (std::int64_t stored = 0; stored < rows; ++stored) {
        // A positive height means the file stores the bottom row first, so stored row 0 lands in
        // the last row.
        const std::int64_t row = bottomUp ? rows - 1 - stored : stored;
        stream.Read(loaded.pixels.get() + row * stride, static_cast<std::int32_t>(stride));
    }

    image = std::move(loaded);
    return bmpLoaded;
}

}  // namespace

int LoadBmpResource(std::string_view name, BmpImage& image) {
    image = BmpImage{};
    ResourceStream stream;
    if (!stream.Open(name, "BMP")) return bmpRefused;
    return Decode(stream, image);
}

int DecodeBmp(std::span<const std::uint8_t> bytes, BmpImage& image) {
    image = BmpImage{};
    // MemoryFile lengths are 32-bit, so a larger span is refused rather than cut short.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return bmpRefused;
    MemoryFile file{.length = static_cast<std::int32_t>(bytes.size()), .position = 0, .data = bytes.data()};
    return Decode(file, image);
}

void FreeBmpImage(BmpImage& image) { image = BmpImage{}; }

void ConvertPaletteTo565(BmpImage& image) {
    if (!image.palette) return;
    auto pixels = std::make_unique<std::uint16_t[]>(maxColours);
    for (std::uint32_t k = 0; k < maxColours; ++k) {
        const std::uint32_t colour = image.palette[k];
        const std::uint32_t red = colour & 0xFF;
        const std::uint32_t green = colour >> 8 & 0xFF;
        const std::uint32_t blue = colour >> 16 & 0xFF;
        pixels[k] = static_cast<std::uint16_t>(blueTable[blue] | greenTable[green] | redTable[red]);
    }
    image.palette.reset();
    image.palette565 = std::move(pixels);
}

}  // namespace vorlane
