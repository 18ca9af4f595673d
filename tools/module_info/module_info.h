#pragma once
// What a module is, at a glance: the facts the player shows and `--info` prints.

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "music/engine.h"
#include "music/song.h"

namespace vorlane {

// Songs that have not come back to a row they played by then are taken as endless.
inline constexpr std::int64_t longestMeasuredSeconds = 60 * 60;

struct ModuleFacts {
    std::string title;    // printable ASCII only, trailing blanks dropped
    std::string tracker;  // the program that wrote the file, as the file names it
    int channels = 0;
    int patterns = 0;
    int instruments = 0;
    int orders = 0;  // song length in order positions
    std::int32_t rate = 0;
    std::optional<std::int64_t> durationFrames;  // at rate, to where the song first comes back; empty if endless
};

// The facts of song, loaded from bytes (an XM file: the title lies at bytes 17..36, the tracker's
// name at 38..57), with its duration at rate played in mode.
ModuleFacts ReadModuleFacts(std::span<const std::uint8_t> bytes, const Song& song, std::int32_t rate, PlayMode mode);

// Whether any sample of the song holds sound: a song without plays silence.
bool HasSampleData(const Song& song);

// frames at rate as m:ss, or h:mm:ss from an hour on; whole seconds, rounded down.
std::string FormatDuration(std::int64_t frames, std::int32_t rate);

// One "name: value" line per fact, each indented by two spaces.
void WriteModuleFacts(std::ostream& out, const ModuleFacts& facts);

}  // namespace vorlane
