#pragma once
// Little-endian fields of a file held in memory, read at offsets; a read past the end gives 0, so a
// reader can never overrun and a short file shows as a size check failing. The music core keeps a
// reader of its own (it includes nothing outside itself); everything above the platform uses this.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorlane::platform {

struct ByteReader {
    std::span<const std::uint8_t> bytes;

    std::uint32_t U8(std::size_t at) const { return at < bytes.size() ? bytes[at] : 0; }
    std::uint32_t U16(std::size_t at) const { return U8(at) | U8(at + 1) << 8; }
    std::uint32_t U32(std::size_t at) const { return U16(at) | U16(at + 2) << 16; }
};

}  // namespace vorlane::platform
