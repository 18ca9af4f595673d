/*
 * Walks an XM file's declared layout by offsets alone: the module header by its size field, each
 * pattern by its header and packed size, and each instrument by its header size, its sample
 * headers and its summed sample data. Fields bounds-checks every read and returns 0 past the end.
 */
#include "tools/xmrender/module_extent.h"

namespace vorlane {
namespace {

// Little-endian fields; bytes past the end read as 0, so a walk off the end still ends.
struct Fields {
    std::span<const std::uint8_t> bytes;

    std::uint32_t U8(std::uint64_t at) const { return at < bytes.size() ? bytes[at] : 0; }
    std::uint32_t U16(std::uint64_t at) const { return U8(at) | U8(at + 1) << 8; }
    std::uint32_t U32(std::uint64_t at) const { return U16(at) | U16(at + 2) << 16; }
};

constexpr std::uint64_t headerSizeAt = 60;
constexpr std::uint64_t patternCountAt = 70;
constexpr std::uint64_t instrumentCountAt = 72;
constexpr std::uint64_t patternHeaderBytes = 9;
constexpr std::uint64_t packedSizeAt = 7;
constexpr std::uint64_t sampleCountAt = 27;
constexpr std::uint64_t sampleHeaderBytes = 40;

}  // namespace

std::uint64_t DeclaredModuleSize(std::span<const std::uint8_t> module) {
    const Fields f{module};
    std::uint64_t at = headerSizeAt + f.U32(headerSizeAt);
    for (std::uint32_t p = 0; p < f.U16(patternCountAt); ++p) {
        at += patternHeaderBytes + f.U16(at + packedSizeAt);
    }
    for (std::uint32_t i = 0; i < f.U16(instrumentCountAt); ++i) {
        const std::uint64_t start = at;
        const std::uint32_t samples = f.U16(start + sampleCountAt);
        // Sample headers start at the instrument header's declared end. With two samples of 100
        // and 50 bytes, the next instrument begins 2*40+150 bytes past that point.
        at = start + f.U32(start);
        std::uint64_t dataBytes = 0;
        for (std::uint32_t s = 0; s < samples; ++s, at += sampleHeaderBytes) {
            dataBytes += f.U32(at);
        }
        at += dataBytes;
    }
    return at;
}

}  // namespace vorlane
