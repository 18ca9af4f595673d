// The program: reads the options, then runs the intro.

#include <iostream>
#include <span>

#include "platform/run_options.h"
#include "shell/application.h"
#include "shell/command_line.h"
#include "shell/fixed_clock_run.h"
#include "shell/scene.h"
#include "shell/video_export.h"

int main(int argc, char** argv) {
    using namespace vorlane;
    const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
    const CommandLine commandLine = ParseCommandLine(arguments.empty() ? arguments : arguments.subspan(1));
    switch (commandLine.action) {
        case CommandLine::Action::Refuse:
            std::cerr << commandLine.error << '\n';
            return 2;
        case CommandLine::Action::ShowHelp:
            std::cout << usageText;
            return 0;
        case CommandLine::Action::Run:
            break;
    }
    platform::SetRunOptions(commandLine.options);
    const SceneFunctions scene{SetupScene, RenderFrame, ReleaseScene};
    if (!commandLine.options.videoPath.empty()) return ExportVideo(scene);
    if (commandLine.options.fixedClock) return RunOnFixedClock(scene);
    return RunApplication(scene);
}
