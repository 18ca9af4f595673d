/*
 * Keeps one process-wide copy of the terminal's original settings and a player variant with
 * canonical input and echo off, and switches between the two. The constructor saves the settings,
 * installs the handlers and enters player mode; the destructor leaves it and restores the earlier
 * handlers. The crash handlers restore the terminal before the signal takes its default course.
 * The SIGTSTP and SIGCONT handlers leave and re-enter player mode around a Ctrl-Z stop. All the
 * state lives in file-level globals so the handlers can reach it.
 */
#include "tools/play/terminal_mode.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>

namespace vorlane {
namespace {

constexpr char hideCursor[] = "\x1b[?25l";
constexpr char showCursor[] = "\x1b[?25h";
constexpr std::array crashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the handlers need, set before they are installed; everything they call is async-signal-safe.
struct Saved {
    bool active = false;
    int input = -1;
    int output = -1;
    termios original{};
    termios player{};
};
Saved saved;
std::array<struct sigaction, crashSignals.size()> previousCrash{};
struct sigaction previousStop {};
struct sigaction previousContinue {};

void Write(const char* text, std::size_t length) {
    [[maybe_unused]] const ssize_t written = write(saved.output, text, length);
}

void EnterPlayerMode() {
    tcsetattr(saved.input, TCSADRAIN, &saved.player);
    Write(hideCursor, sizeof hideCursor - 1);
}

void LeavePlayerMode() {
    tcsetattr(saved.input, TCSADRAIN, &saved.original);
    Write(showCursor, sizeof showCursor - 1);
}

void OnCrash(int signal) {
    // Installed with SA_RESETHAND: raising the signal again now takes its default course.
    LeavePlayerMode();
    Write("\n", 1);
    raise(signal);
}

// Ctrl-Z: the shell gets its terminal back while the program is stopped.
void OnStop(int) {
    LeavePlayerMode();
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    struct sigaction ours {};
    // Sets the default action for the raise below, and keeps our handler in ours so it can be put
    // back once the process is continued.
    sigaction(SIGTSTP, &defaultAction, &ours);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    // SIGTSTP stays blocked while its own handler runs; unblocking it lets the raised signal stop
    // the process now, not after the handler returns.
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued: the stop is over.
    sigaction(SIGTSTP, &ours, nullptr);
}

void OnContinue(int) {
    if (saved.active) {
        EnterPlayerMode();
    }
}

}  // namespace

TerminalMode::TerminalMode(int inputFd, int outputFd) {
    if (tcgetattr(inputFd, &saved.original) != 0) {
        return;
    }
    saved.input = inputFd;
    saved.output = outputFd;
    saved.player = saved.original;
    saved.player.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // VMIN 1 with VTIME 0: a read waits for at least one byte and has no timeout, so each key
    // arrives as soon as it is pressed.
    saved.player.c_cc[VMIN] = 1;
    saved.player.c_cc[VTIME] = 0;
    saved.active = true;

    struct sigaction crash {};
    crash.sa_handler = &OnCrash;
    crash.sa_flags = SA_RESETHAND;
    sigemptyset(&crash.sa_mask);
    for (std::size_t i = 0; i < crashSignals.size(); ++i) {
        sigaction(crashSignals[i], &crash, &previousCrash[i]);
    }
    struct sigaction stop {};
    stop.sa_handler = &OnStop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &previousStop);
    struct sigaction resume {};
    resume.sa_handler = &OnContinue;
    sigemptyset(&resume.sa_mask);
    sigaction(SIGCONT, &resume, &previousContinue);

    EnterPlayerMode();
}

TerminalMode::~TerminalMode() {
    if (!saved.active) {
        return;
    }
    LeavePlayerMode();
    // Cleared before the handlers are restored, so a SIGCONT that arrives in between does not
    // re-enter player mode.
    saved.active = false;
    for (std::size_t i = 0; i < crashSignals.size(); ++i) {
        sigaction(crashSignals[i], &previousCrash[i], nullptr);
    }
    sigaction(SIGTSTP, &previousStop, nullptr);
    sigaction(SIGCONT, &previousContinue, nullptr);
}

int TerminalMode::Width() const {
    winsize size{};
    if (saved.active && ioctl(saved.output, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    // Also the answer when the constructor found no terminal.
    return 80;
}

}  // namespace vorlane
