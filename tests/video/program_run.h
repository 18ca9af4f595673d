#pragma once
// Runs the built program as a user would, with its stderr kept for looking at.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vorlane {

struct ProgramOutcome {
    int exitCode = -1;
    std::string errors;
};

// Runs the program with arguments (a shell command line), stdout discarded.
inline ProgramOutcome RunProgram(const std::string& arguments, const std::string& errorsPath) {
    const std::string command = std::string(VORLANE_EXECUTABLE) + " " + arguments + " >/dev/null 2>" + errorsPath;
    const int status = std::system(command.c_str());
    ProgramOutcome outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream errors;
    errors << std::ifstream(errorsPath).rdbuf();
    outcome.errors = errors.str();
    std::filesystem::remove(errorsPath);
    return outcome;
}

}  // namespace vorlane
