#pragma once
// A byte cursor over memory that someone else owns; reads are clamped to the bytes left.
// Header-only, so that any layer above the platform can use it without linking more.

#include <cstdint>
#include <cstring>

namespace vorlane {

struct MemoryFile {
    std::int32_t length = 0;             // bytes that can be read
    std::int32_t position = 0;           // next byte to read; 0 <= position <= length
    const std::uint8_t* data = nullptr;  // first byte; null for a cursor over nothing

    // Copies up to count bytes to destination and returns how many it copied (0 at the end).
    std::int32_t Read(void* destination, std::int32_t count) {
        if (count <= 0 || data == nullptr) return 0;
        const std::int32_t left = length - position;
        const std::int32_t n = count < left ? count : left;
        if (n <= 0) return 0;
        std::memcpy(destination, data + position, static_cast<std::size_t>(n));
        position += n;
        return n;
    }
};

}  // namespace vorlane
