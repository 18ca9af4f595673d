#pragma once
// The XM loader: reads a module's bytes front to back into a Song, patterns unpacked, samples
// decoded to 16 bits with a loop guard, header values normalised and bounded. What the song model
// cannot hold is left out and named in Song::leftOut; only a file that is not a module is refused.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "music/song.h"

namespace vorlane {

// What the song keeps of a module, so that playback never leaves the song's arrays. The order table
// names at most 256 patterns and cells at most 128 instruments: the ones past those are never played.
inline constexpr int maxPatterns = 256;
inline constexpr int maxPatternRows = 256;
inline constexpr int maxInstruments = 128;

// Why a module was refused.
enum class LoadError {
    None,
    NotXm,           // the bytes do not start with the XM signature
    HeaderCutShort,  // the file ends inside the module header
};

// How to read the parts of a file that the intro's reading and the trackers' reading take apart.
struct LoadOptions {
    // false: every pattern header is taken to be 9 bytes and its cells are decoded wherever they
    // end, whatever the file's version (the intro's reading). true: as the trackers read it, the
    // pattern header length and the packed data size come from the file, and files of versions
    // 1.02 and 1.03 have their older layout (instrument and sample headers first, then the
    // patterns, then all sample data; 1.02 stores a pattern's row count less one in one byte).
    // Both readings take every sample header to be 40 bytes, as the trackers do.
    bool trackerLayouts = false;
};

// One line saying what the error means.
const char* LoadErrorText(LoadError error);

struct LoadResult {
    std::unique_ptr<Song> song;  // null when refused
    LoadError error = LoadError::None;
};

// Loads a module from its bytes. Bytes the file lacks past its header read as zeros (a sample is
// cut where the file ends); the song then says what was missing in Song::missingData. sampleLoader,
// when given, supplies the sample values instead of the file.
LoadResult LoadXm(std::span<const std::uint8_t> bytes, SampleLoader sampleLoader = nullptr, LoadOptions options = {});
LoadResult LoadXm(std::span<const std::uint8_t> bytes, LoadOptions options);

}  // namespace vorlane
