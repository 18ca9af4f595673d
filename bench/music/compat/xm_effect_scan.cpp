/*
 * Counts the commands used in the patterns that an XM 1.04 module's order table plays, keyed by
 * short labels. "off" marks key-off notes, "v" labels mark volume-column commands, and effects get
 * a digit or letter, with E sub-commands split by the parameter's high nibble. ScanXmEffects
 * checks the song header, collects the ordered patterns and steps through every pattern in file
 * order. It hands the packed data of the ordered ones to CountPattern, which unpacks each cell for
 * Count. The walk stops at the first pattern header that does not fit and returns what it has
 * counted so far.
 */
#include "bench/music/compat/xm_effect_scan.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace vorlane::compat {
namespace {

constexpr char signature[] = "Extended Module: ";
constexpr std::size_t signatureBytes = sizeof(signature) - 1;
constexpr std::size_t versionAt = 58;
constexpr std::size_t headerSizeAt = 60;
// The header-size field sits at 60 and the order table at 80, so 336 bytes cover every read of the
// song header.
constexpr std::size_t songHeaderBytes = 80 + 256;  // up to the end of the order table
constexpr std::uint16_t scannedVersion = 0x0104;
constexpr std::size_t patternHeaderMinimum = 9;
constexpr std::uint8_t keyOff = 97;
constexpr std::uint8_t extendedEffect = 0x0E;
constexpr std::uint8_t keyOffEffect = 0x14;
constexpr char effectDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char hexDigits[] = "0123456789ABCDEF";

std::uint32_t Get16(const std::uint8_t* at) { return static_cast<std::uint32_t>(at[0] | at[1] << 8); }

std::uint32_t Get32(const std::uint8_t* at) { return Get16(at) | Get16(at + 2) << 16; }

struct Cell {
    std::uint8_t note = 0;
    std::uint8_t volume = 0;
    std::uint8_t effect = 0;
    std::uint8_t parameter = 0;
};

void Count(const Cell& cell, std::map<std::string, int>& counts) {
    if (cell.note == keyOff) {
        ++counts["off"];
    }
    // High nibbles 6 to F map to indexes 0 to 9; for example, 0xA4 maps to 4, which is "vS". Lower
    // bytes are not counted.
    if (cell.volume >= 0x60) {
        static constexpr const char* volumeKeys[] = {"v-", "v+", "vD", "vU", "vS", "vV", "vP", "vL", "vR", "vM"};
        ++counts[volumeKeys[(cell.volume >> 4) - 6]];
    }
    // An empty effect column is not counted, but effect 0 with a parameter counts as "0".
    if (cell.effect == 0 && cell.parameter == 0) {
        return;
    }
    if (cell.effect == extendedEffect) {
        // For example, parameter 0x92 gives "E9".
        ++counts[std::string{'E', hexDigits[cell.parameter >> 4]}];
    } else if (cell.effect == keyOffEffect) {
        ++counts[cell.parameter == 0 ? "K" : "Kt"];
    } else if (cell.effect < sizeof(effectDigits) - 1) {
        ++counts[std::string{effectDigits[cell.effect]}];
    } else {
        ++counts["?"];
    }
}

// The packed cells of one pattern: a byte with its top bit set says which of the five fields follow;
// any other byte is a note with all four other fields after it.
void CountPattern(std::span<const std::uint8_t> data, std::size_t cellCount, std::map<std::string, int>& counts) {
    std::size_t at = 0;
    // Past the end it yields 0, so a cell cut short by the end of the data reads zeros instead of
    // going beyond the span.
    const auto next = [&]() -> std::uint8_t { return at < data.size() ? data[at++] : 0; };
    // Stops after rows times channels cells or at the end of the data, whichever comes first.
    for (std::size_t cell = 0; cell < cellCount && at < data.size(); ++cell) {
        const std::uint8_t first = data[at++];
        // A byte without the top bit starts an unpacked cell: all five fields are present, and
        // that byte is the note.
        const std::uint8_t fields = (first & 0x80) != 0 ? first : 0x1F;
        Cell c;
        if ((first & 0x80) == 0) {
            c.note = first;
        } else if ((fields & 0x01) != 0) {
            c.note = next();
        }
        if ((fields & 0x02) != 0) {
            next();  // instrument
        }
        if ((fields & 0x04) != 0) {
            c.volume = next();
        }
        if ((fields & 0x08) != 0) {
            c.effect = next();
        }
        if ((fields & 0x10) != 0) {
            c.parameter = next();
        }
        Count(c, counts);
    }
}

}  // namespace

std::optional<EffectUsage> ScanXmEffects(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < songHeaderBytes || std::memcmp(bytes.data(), signature, signatureBytes) != 0 ||
        Get16(bytes.data() + versionAt) != scannedVersion) {
        return std::nullopt;
    }
    const std::uint8_t* header = bytes.data() + headerSizeAt;
    // Capped at 256 so the order-table read stays inside the 336 bytes checked above.
    const std::uint32_t songLength = std::min<std::uint32_t>(Get16(header + 4), 256);
    EffectUsage usage;
    usage.channels = static_cast<int>(Get16(header + 8));
    const std::uint32_t patternCount = Get16(header + 10);
    // A set of pattern numbers, so a pattern ordered several times is counted only once.
    const std::set<std::uint32_t> played(header + 20, header + 20 + songLength);

    // Patterns begin right after the header, whose size field at 60 counts from its own position.
    std::size_t at = headerSizeAt + Get32(header);
    for (std::uint32_t pattern = 0; pattern < patternCount; ++pattern) {
        // Checking at > size first keeps the subtraction from wrapping.
        if (at > bytes.size() || bytes.size() - at < patternHeaderMinimum) {
            break;
        }
        const std::uint8_t* patternHeader = bytes.data() + at;
        const std::size_t headerLength = Get32(patternHeader);
        const std::size_t rows = Get16(patternHeader + 5);
        const std::size_t packedBytes = Get16(patternHeader + 7);
        // A header shorter than the fields read above, or longer than the bytes left, ends the
        // scan.
        if (headerLength < patternHeaderMinimum || headerLength > bytes.size() - at) {
            break;
        }
        at += headerLength;
        // The packed data is clipped to what remains of the file.
        const std::span<const std::uint8_t> data = bytes.subspan(at, std::min(packedBytes, bytes.size() - at));
        if (played.contains(pattern)) {
            CountPattern(data, rows * static_cast<std::size_t>(usage.channels), usage.counts);
            ++usage.patternsScanned;
        }
        // Unplayed patterns are stepped over too, because each pattern starts where the previous
        // one ends.
        at += data.size();
    }
    return usage;
}

}  // namespace vorlane::compat
