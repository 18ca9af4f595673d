/*
 * Entry point of the player. It hands RunPlayer the arguments after the program name, the standard
 * streams and whether both stdin and stdout are terminals. It then calls EndByStopSignal before
 * returning RunPlayer's status.
 */
#include <unistd.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "tools/play/player.h"
#include "tools/play/stop_signals.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const bool terminal = isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
    const vorlane::PlayerConsole console{std::cout, std::cerr, STDIN_FILENO, STDOUT_FILENO, terminal};
    const int status = vorlane::RunPlayer(args, console);
    vorlane::EndByStopSignal();
    return status;
}
