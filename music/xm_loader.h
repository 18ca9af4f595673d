#pragma once
// The XM loader: reads a module's bytes front to back into a Song, patterns unpacked, samples
// decoded to 16 bits with a loop guard, header values normalised and bounded.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "music/song.h"

namespace vorlane {

// Values the loader enforces so that playback never leaves the song's arrays.
inline constexpr int maxPatterns = 256;
inline constexpr int maxPatternRows = 256;
inline constexpr int maxInstruments = 128;

// Why a module was refused.
enum class LoadError {
    None,
    NotXm,               // the bytes do not start with the XM signature
    HeaderCutShort,      // the file ends inside the module header
    TooManyChannels,     // more than maxChannels
    TooManyPatterns,     // more stored patterns than maxPatterns
    TooManyInstruments,  // more than maxInstruments
    TooManyRows,         // a pattern of more than maxPatternRows rows
    TooManySamples,      // an instrument of more than maxInstrumentSamples samples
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
LoadResult LoadXm(std::span<const std::uint8_t> bytes, SampleLoader sampleLoader = nullptr);

}  // namespace vorlane
