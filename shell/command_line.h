#pragma once
// The program's options. Without any, the intro runs full screen with a real window and sound.

#include <span>
#include <string>

#include "platform/run_options.h"

namespace vorlane {

struct CommandLine {
    enum class Action { Run, ShowHelp, Refuse, ExportKit };

    Action action = Action::Run;
    platform::RunOptions options;
    std::string error;  // Refuse: one line saying what is wrong
    std::string kitDir;        // Run: the folder whose files replace the embedded ones; empty for none
    std::string exportKitDir;  // ExportKit: where the embedded ones are written
    bool overwriteKit = false;  // ExportKit: --force
};

// Reads the arguments that follow the program's name.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

extern const char usageText[];

}  // namespace vorlane
