#include "console/terminal_signals.h"

namespace kelpin {

namespace {

volatile std::sig_atomic_t interruptSignal = 0;
volatile std::sig_atomic_t resizePending = 0;

extern "C" void onSignal(int signal) {
    if (signal == SIGWINCH) {
        resizePending = 1;
    } else {
        interruptSignal = signal;
    }
}

}  // namespace

TerminalSignals::TerminalSignals() {
    interruptSignal = 0;
    resizePending = 0;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Restarting keeps file and pipe calls elsewhere free of EINTR; the wait
    // for a key is a poll, which a signal cuts short all the same.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(caught); ++i) sigaction(caught[i], &action, &previous_[i]);
}

TerminalSignals::~TerminalSignals() {
    for (std::size_t i = 0; i < std::size(caught); ++i) sigaction(caught[i], &previous_[i], nullptr);
}

int TerminalSignals::pendingInterrupt() const { return interruptSignal; }

bool TerminalSignals::takeResize() {
    if (!resizePending) return false;
    // Cleared before the caller reads the size, so a later change is not lost.
    resizePending = 0;
    return true;
}

}  // namespace kelpin
