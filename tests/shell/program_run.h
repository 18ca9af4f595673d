#pragma once
// Runs the program for a test: as the built program in a process of its own, or in this process
// through the same command line and application with the real scene, on a tick clock that moves
// whenever it is read and a sound device that stands still, so that nothing waits in real time.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/frame_recorder.h"
#include "platform/manual_clock.h"
#include "platform/messages.h"
#include "platform/run_options.h"
#include "shell/application.h"
#include "shell/command_line.h"
#include "shell/scene.h"

namespace vorlane {

struct Outcome {
    int exitCode = -1;
    std::string errors;
};

// The built program with arguments (and environment assignments before it), its standard output
// thrown away; errorsPath is where its standard error goes on the way, removed afterwards.
inline Outcome RunProgramProcess(const std::string& program, const std::string& arguments,
                                 const std::string& errorsPath, const std::string& environment = "") {
    const std::string command = environment + " " + program + " " + arguments + " >/dev/null 2>" + errorsPath;
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream errors;
    errors << std::ifstream(errorsPath).rdbuf();
    outcome.errors = errors.str();
    std::remove(errorsPath.c_str());
    return outcome;
}

// The program's run with arguments (words apart by single spaces, asking to run the intro) in this
// process: 21 ms pass at every look at the tick count, so every pass of the main loop composes a
// frame and the set-up's pause takes no time.
inline Outcome RunProgramHere(const std::string& arguments) {
    std::vector<std::string> words;
    std::istringstream split(arguments);
    for (std::string word; split >> word;) words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    const CommandLine commandLine = ParseCommandLine(argv);
    EXPECT_EQ(commandLine.action, CommandLine::Action::Run) << arguments;
    EXPECT_EQ(commandLine.error, "") << arguments;

    platform::SteppingClock clock{21};
    platform::ScopedClockSource useClock{clock};
    platform::ManualAudioClock audioClock;
    platform::ScopedAudioClock useAudioClock{audioClock};
    platform::SetRunOptions(commandLine.options);
    platform::ResetFrameRecording();
    platform::ClearMessages();
    testing::internal::CaptureStderr();
    Outcome outcome;
    outcome.exitCode = RunApplication({SetupScene, RenderFrame, ReleaseScene});
    outcome.errors = testing::internal::GetCapturedStderr();
    platform::SetRunOptions({});
    platform::ResetFrameRecording();
    return outcome;
}

}  // namespace vorlane
