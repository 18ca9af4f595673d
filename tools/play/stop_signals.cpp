/*
 * Sends SIGINT, SIGTERM and SIGHUP to one handler that records the signal number and wakes the
 * pipe, so the loop finds Received() nonzero. The destructor puts back the handlers saved at
 * construction. Afterwards, EndByStopSignal raises the recorded signal again with its default
 * action.
 */
#include "tools/play/stop_signals.h"

#include <array>
#include <csignal>

namespace vorlane {
namespace {

constexpr std::array stopSignals{SIGINT, SIGTERM, SIGHUP};

// Only the handler writes it, and each constructor resets it; sig_atomic_t keeps each store whole
// when the handler interrupts a read.
volatile std::sig_atomic_t receivedSignal = 0;
const WakePipe* wakeOnSignal = nullptr;
std::array<struct sigaction, stopSignals.size()> previousActions{};

void OnStopSignal(int signal) {
    receivedSignal = signal;
    if (wakeOnSignal != nullptr) {
        wakeOnSignal->Notify();
    }
}

}  // namespace

StopSignals::StopSignals(const WakePipe& wake) {
    receivedSignal = 0;
    wakeOnSignal = &wake;
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < stopSignals.size(); ++i) {
        sigaction(stopSignals[i], &action, &previousActions[i]);
    }
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < stopSignals.size(); ++i) {
        sigaction(stopSignals[i], &previousActions[i], nullptr);
    }
    wakeOnSignal = nullptr;
}

int StopSignals::Received() const { return receivedSignal; }

void EndByStopSignal() {
    const int signal = receivedSignal;
    if (signal == 0) {
        return;
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace vorlane
