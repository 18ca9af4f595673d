#pragma once
// The XM loader: reads a module front to back through a ModuleSource into a Song, patterns
// unpacked, samples decoded to 16 bits with a loop guard, header values normalised and bounded.

#include <cstdint>
#include <string_view>

#include "music/module_source.h"
#include "music/song.h"

namespace vorlane {

// Values the loader enforces so that playback never leaves the song's arrays.
inline constexpr int maxPatterns = 256;
inline constexpr int maxPatternRows = 256;
inline constexpr int maxInstruments = 128;

// Opens the named module through the installed hooks and loads it; null when it cannot be opened
// or is refused (nothing stays allocated).
Song* LoadSong(std::string_view name, SampleLoader sampleLoader);

// Fills a zero-filled song from an open source. 1 on success; 0 when the module is refused, the
// song then holds what was loaded so far, for the caller to release.
int LoadXm(Song& song, ModuleSource* source);

// Waits for a block being rendered, stops playback, and releases the song with all it owns.
// 1, or 0 for a null song.
int FreeSong(Song* song);

}  // namespace vorlane
