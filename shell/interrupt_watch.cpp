/*
 * Installs a SIGINT handler that only sets a sig_atomic_t flag and saves the previous action,
 * restored on destruction; the flag and the saved action are shared file-wide.
 */
#include "shell/interrupt_watch.h"

#include <csignal>

namespace vorlane {
namespace {

volatile std::sig_atomic_t interrupted = 0;
struct sigaction previous {};

void OnInterrupt(int) { interrupted = 1; }

}  // namespace

InterruptWatch::InterruptWatch() {
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous);
}

InterruptWatch::~InterruptWatch() { sigaction(SIGINT, &previous, nullptr); }

bool InterruptWatch::Interrupted() const { return interrupted != 0; }

}  // namespace vorlane
