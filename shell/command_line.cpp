#include "shell/command_line.h"

#include <charconv>
#include <string_view>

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
    if (result.overwriteKit && result.exportKitDir.empty()) return Refuse("vorlane: --force goes with --export-kit");
    if (result.exportKitDir.empty()) return result;
    if (!result.kitDir.empty()) return Refuse("vorlane: --export-kit writes the built-in files; leave out --kit");
    result.action = CommandLine::Action::ExportKit;
    return result;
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
    "  --help                show this and exit\n";

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
    CommandLine result;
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
        const bool takesValue = option == "--frames" || option == "--screenshot" ||
                                option == "--capture-dir" || option == "--record-audio" || option == "--kit" ||
                                option == "--export-kit";
        if (!takesValue) return Refuse("vorlane: unknown option '" + std::string(option) + "' (try --help)");
        if (i + 1 == arguments.size() || std::string_view(arguments[i + 1]).empty()) {
            return Refuse("vorlane: " + std::string(option) + " needs a value (try --help)");
        }
        const std::string_view value = arguments[++i];
        if (option == "--frames") {
            int frames = 0;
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
        } else {
            result.options.recordAudioPath = value;
        }
    }
    return WithKitAction(std::move(result));
}

}  // namespace vorlane
