/*
 * Turns the argument list into a CommandLine in one pass: flags set fields, value options take the
 * next argument, and the first problem returns a Refuse result with a one-line message. After the
 * loop, a video forces the headless backend and fixed clock, and kit options may turn the action
 * into ExportKit. --help returns at once, so arguments after it are not checked; a value option
 * given twice keeps its last value.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "shell/video_export.h"
#include "video/video_format.h"

namespace vorlane {
namespace {

CommandLine Refuse(std::string error) {
    CommandLine refused;
    refused.action = CommandLine::Action::Refuse;
    refused.error = std::move(error);
    return refused;
}

// --export-kit is an action of its own; --force belongs to it, and a kit to export from is not read.
CommandLine WithKitAction(CommandLine result) {
    // --force without --export-kit is refused first; with no export folder the result comes back
    // unchanged, still with the Run action.
    if (result.overwriteKit && result.exportKitDir.empty()) return Refuse("vorlane: --force goes with --export-kit");
    if (result.exportKitDir.empty()) return result;
    if (!result.kitDir.empty()) return Refuse("vorlane: --export-kit writes the built-in files; leave out --kit");
    result.action = CommandLine::Action::ExportKit;
    return result;
}

// --video and --seconds into options; empty, or what is wrong with the value.
std::string ReadVideoOption(std::string_view option, std::string_view value, platform::RunOptions& options) {
    if (option == "--video") {
        if (!video::ContainerForPath(value)) return video::UnsupportedExtensionMessage(value);
        options.videoPath = value;
        return {};
    }
    // from_chars also accepts forms such as 1e2, inf and nan; nan fails the !(seconds > 0) test
    // and inf the upper bound.
    constexpr double longestSeconds = longestVideoMs / 1000.0;
    double seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error != std::errc() || end != value.data() + value.size() || !(seconds > 0) || seconds > longestSeconds) {
        return "--seconds needs a number of seconds above 0 and at most a day, not '" + std::string(value) + "'";
    }
    // Rounds to the nearest millisecond and lifts tiny positive values to 1, because 0 means no
    // --seconds in CheckVideoOptions: 0.0004 rounds to 0 and becomes 1, while 2.5 gives 2500.
    options.videoMilliseconds = std::max<std::int64_t>(1, std::llround(seconds * 1000));
    return {};
}

// A video implies the headless backend and the fixed clock; empty, or what does not fit together.
std::string CheckVideoOptions(platform::RunOptions& options) {
    // With a video path, --seconds and --fixed-clock need no further check, since the backend and
    // clock are set here whatever was asked.
    if (!options.videoPath.empty()) {
        options.backend = platform::Backend::Headless;
        options.fixedClock = true;
        return {};
    }
    if (options.videoMilliseconds != 0) return "--seconds needs --video";
    // The backend is Sdl2 here unless --headless was given, because ParseCommandLine starts from
    // Sdl2.
    if (options.fixedClock && options.backend != platform::Backend::Headless) return "--fixed-clock needs --headless";
    return {};
}

}  // namespace

const char usageText[] =
    "Usage: vorlane [options]\n"
    "Plays the intro full screen until Escape is pressed.\n"
    "\n"
    "  --window              show it in a 640x480 window instead of full screen\n"
    "  --headless            no window and no sound card (for tests and recordings)\n"
    "  --frames N            press Escape after N frames have been shown\n"
    "  --screenshot FILE     write the last frame shown as a PNG at exit\n"
    "  --capture-dir DIR     write every frame shown as DIR/frame_NNNNNN.png\n"
    "  --record-audio FILE   write everything played as a WAV file\n"
    "  --kit DIR             use the pictures, text and music that DIR holds (see --export-kit)\n"
    "  --export-kit DIR      write the built-in ones to DIR as a kit to edit, and exit;\n"
    "                        with --force, over files already there\n"
    "  --fixed-clock         with --headless: time moves 21 ms per frame, as fast as the machine\n"
    "                        allows, so captures and the WAV are exact\n"
    "  --video FILE          write the intro as a video, as fast as the machine allows:\n"
    "                        FILE.mp4 (H.264 and AAC) or FILE.mkv (lossless FFV1 and FLAC)\n"
    "  --seconds S           the video's length (default: the music's first pass)\n"
    "  --help                show this and exit\n";

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
    CommandLine result;
    // Set before the loop so that only --headless, or a video later, changes the backend.
    result.options.backend = platform::Backend::Sdl2;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        if (option == "--help" || option == "-h") {
            result.action = CommandLine::Action::ShowHelp;
            return result;
        }
        if (option == "--window") {
            result.options.windowed = true;
            continue;
        }
        if (option == "--headless") {
            result.options.backend = platform::Backend::Headless;
            continue;
        }
        if (option == "--force") {
            result.overwriteKit = true;
            continue;
        }
        if (option == "--fixed-clock") {
            result.options.fixedClock = true;
            continue;
        }
        // Every known option not handled above takes a value; any other argument, including a
        // stray value, is refused as unknown.
        const bool takesValue = option == "--frames" || option == "--screenshot" || option == "--capture-dir" ||
                                option == "--record-audio" || option == "--video" || option == "--seconds" ||
                                option == "--kit" || option == "--export-kit";
        if (!takesValue) return Refuse("vorlane: unknown option '" + std::string(option) + "' (try --help)");
        // An empty next argument counts as missing, so no option gets an empty path or number; a
        // next argument that starts with -- is still taken as the value.
        if (i + 1 == arguments.size() || std::string_view(arguments[i + 1]).empty()) {
            return Refuse("vorlane: " + std::string(option) + " needs a value (try --help)");
        }
        const std::string_view value = arguments[++i];
        if (option == "--frames") {
            int frames = 0;
            // from_chars for int takes no leading plus and reports out-of-range numbers as errors,
            // so '+5', '5x' and '99999999999' are all refused.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), frames);
            if (error != std::errc() || end != value.data() + value.size() || frames < 1) {
                return Refuse("vorlane: --frames needs a whole number above 0, not '" + std::string(value) + "'");
            }
            result.options.frameLimit = frames;
        } else if (option == "--screenshot") {
            result.options.screenshotPath = value;
        } else if (option == "--capture-dir") {
            result.options.captureDir = value;
        } else if (option == "--kit") {
            result.kitDir = value;
        } else if (option == "--export-kit") {
            result.exportKitDir = value;
        } else if (option == "--record-audio") {
            result.options.recordAudioPath = value;
        } else if (std::string error = ReadVideoOption(option, value, result.options); !error.empty()) {
            return Refuse("vorlane: " + error);
        }
    }
    // Video checks run before kit checks, so a command line wrong on both counts reports the video
    // problem.
    if (std::string error = CheckVideoOptions(result.options); !error.empty()) return Refuse("vorlane: " + error);
    return WithKitAction(std::move(result));
}

}  // namespace vorlane
