#pragma once
// The command line of vorlane-play.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

inline constexpr std::int32_t defaultPlayRate = 44100;

extern const char playUsage[];

struct PlayOptions {
    std::vector<std::string> files;
    std::int32_t rate = defaultPlayRate;
    int loops = 1;  // times each song plays; 0 for ever
    bool headless = false;
    bool info = false;
    bool quiet = false;
    bool asDefined = false;  // the intro's engine instead of the tracker's way
    bool help = false;
};

struct ParsedPlayOptions {
    PlayOptions options;
    std::string error;  // one line; empty when the command line is usable
};

// Reads the arguments (without the program's name).
ParsedPlayOptions ParsePlayOptions(std::span<const std::string_view> args);

}  // namespace vorlane
