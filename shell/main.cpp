// The program: reads the options, then runs the intro (with a kit's files, if given) or exports a kit.

#include <iostream>
#include <span>
#include <string>

#include "platform/run_options.h"
#include "shell/application.h"
#include "shell/command_line.h"
#include "shell/fixed_clock_run.h"
#include "shell/kit_folder.h"
#include "shell/scene.h"
#include "shell/video_export.h"

namespace {

// A non-empty result is ExportKit's one failure line and exits with 1; success is confirmed on
// stdout and exits with 0.
int ExportKitFiles(const vorlane::CommandLine& commandLine) {
    const std::string error = vorlane::ExportKit(commandLine.exportKitDir, commandLine.overwriteKit);
    if (!error.empty()) {
        std::cerr << error << '\n';
        return 1;
    }
    std::cout << "vorlane: wrote the kit to " << commandLine.exportKitDir << '\n';
    return 0;
}

// Loads and checks the kit before anything starts; 0 once its files are in place, else the exit code.
int UseKit(const std::string& folder) {
    const vorlane::KitLoad kit = vorlane::LoadKit(folder);
    if (kit.outcome != vorlane::KitLoad::Outcome::Loaded) {
        std::cerr << kit.error << '\n';
        // A missing folder exits with 2, the same code as a refused command line; a file that
        // fails the checks exits with 1.
        return kit.outcome == vorlane::KitLoad::Outcome::NoFolder ? 2 : 1;
    }
    // Every note is printed before the kit is applied and before anything starts, so conversions
    // and flaws show up first.
    for (const std::string& note : kit.notes) std::cerr << note << '\n';
    vorlane::ApplyKit(kit);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vorlane;
    const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
    // The program name is dropped; when argc is 0 the empty span is passed as it is, since taking
    // subspan(1) of an empty span is not allowed.
    const CommandLine commandLine = ParseCommandLine(arguments.empty() ? arguments : arguments.subspan(1));
    switch (commandLine.action) {
        case CommandLine::Action::Refuse:
            std::cerr << commandLine.error << '\n';
            return 2;
        case CommandLine::Action::ShowHelp:
            std::cout << usageText;
            return 0;
        case CommandLine::Action::ExportKit:
            return ExportKitFiles(commandLine);
        case CommandLine::Action::Run:
            break;
    }
    // The kit is loaded and applied before the run options are set and the scene is chosen, so a
    // refused kit stops the program before any window or video work.
    if (!commandLine.kitDir.empty()) {
        const int refused = UseKit(commandLine.kitDir);
        if (refused != 0) return refused;
    }
    platform::SetRunOptions(commandLine.options);
    const SceneFunctions scene{SetupScene, RenderFrame, ReleaseScene};
    // A video path wins over the fixed clock, and the fixed clock wins over the normal windowed
    // run.
    if (!commandLine.options.videoPath.empty()) return ExportVideo(scene);
    if (commandLine.options.fixedClock) return RunOnFixedClock(scene);
    return RunApplication(scene);
}
