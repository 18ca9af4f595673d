/*
 * Turns the player's argument list into PlayOptions, or into a one-line error that comes with
 * default options. Arguments are read left to right. Anything that does not start with '-', and a
 * lone '-', is a file; after '--' every argument is a file. Flags set booleans, while --rate and
 * --loop take the next argument as a whole number checked against a range. The first bad argument
 * ends parsing, and an empty file list is refused unless help was asked for.
 */
#include "tools/play/play_options.h"

#include <charconv>
#include <optional>

#include "music/engine.h"

namespace vorlane {
namespace {

// Upper bound for --loop; the error message below states the same 1000000.
constexpr int maxLoops = 1'000'000;

// Accepts only text that from_chars reads to its very end as an int. '12x', an empty string and
// out-of-range values all give nullopt, so '--loop 3.5' is refused rather than read as 3.
std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A result that carries only the error; its options stay at their defaults.
ParsedPlayOptions Refuse(std::string error) {
    ParsedPlayOptions refused;
    refused.error = std::move(error);
    return refused;
}

}  // namespace

const char playUsage[] =
    "usage: vorlane-play [options] FILE...\n"
    "Plays XM modules in turn through the sound card with vorlane's engine.\n"
    "  --rate HZ     frames per second, 1000 to 192000 (default 44100)\n"
    "  --loop N      play each song N times; 0 for ever (default 1)\n"
    "  --as-defined  the intro's own engine instead of the tracker's way of playing\n"
    "  --headless    no sound card: play in silence, in real time\n"
    "  --info        print each file's facts and exit\n"
    "  --quiet       no status and no lines per file\n"
    "Keys on a terminal: space pause, left/right order, n/p file, +/- volume, l loop, q quit.\n";

ParsedPlayOptions ParsePlayOptions(std::span<const std::string_view> args) {
    ParsedPlayOptions parsed;
    PlayOptions& options = parsed.options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone '-' or an empty argument is too short to be an option, so it is taken as a file
        // name.
        if (onlyFiles || arg.size() < 2 || arg.front() != '-') {
            options.files.emplace_back(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--info") {
            options.info = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--as-defined") {
            options.asDefined = true;
        } else if (arg == "--rate" || arg == "--loop") {
            // The value is the next argument, so the option cannot come last. Advancing i past the
            // value keeps it from being read as a file.
            if (i + 1 == args.size()) {
                return Refuse(std::string(arg) + " needs a value");
            }
            const std::string_view value = args[++i];
            const std::optional<int> number = WholeNumber(value);
            // The rate range is IsSupportedRate's. The message quotes the value as given, e.g.
            // '--rate fast'.
            if (arg == "--rate") {
                if (!number || !IsSupportedRate(*number)) {
                    return Refuse("--rate needs a whole number from 1000 to 192000, not '" + std::string(value) + "'");
                }
                options.rate = *number;
            } else {
                // 0 is kept and passed on to Playback, which reads it as playing for ever.
                if (!number || *number < 0 || *number > maxLoops) {
                    return Refuse("--loop needs a whole number from 0 (for ever) to 1000000, not '" +
                                  std::string(value) + "'");
                }
                options.loops = *number;
            }
        } else {
            return Refuse("unknown option '" + std::string(arg) + "' (see --help)");
        }
    }
    // --help alone needs no file; any other command line without a file is refused.
    if (options.files.empty() && !options.help) {
        return Refuse("no module to play (see --help)");
    }
    return parsed;
}

}  // namespace vorlane
