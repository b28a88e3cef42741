#include "console/terminal_signals.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace kelpin {

namespace {

volatile std::sig_atomic_t interruptSignal = 0;
volatile std::sig_atomic_t resizePending = 0;
// The self-pipe: the handler writes a byte so that a poll wakes up.
int wakeReadEnd = -1;
int wakeWriteEnd = -1;

extern "C" void onSignal(int signal) {
    if (signal == SIGWINCH) {
        resizePending = 1;
    } else {
        interruptSignal = signal;
    }
    if (wakeWriteEnd >= 0) {
        const int savedErrno = errno;
        const char byte = 1;
        // A full pipe already wakes every poll.
        [[maybe_unused]] const ssize_t written = ::write(wakeWriteEnd, &byte, 1);
        errno = savedErrno;
    }
}

}  // namespace

TerminalSignals::TerminalSignals() {
    interruptSignal = 0;
    resizePending = 0;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeReadEnd = ends[0];
        wakeWriteEnd = ends[1];
    }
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
    if (wakeReadEnd >= 0) {
        ::close(std::exchange(wakeReadEnd, -1));
        ::close(std::exchange(wakeWriteEnd, -1));
    }
}

int TerminalSignals::pendingInterrupt() const { return interruptSignal; }

int pendingInterruptSignal() { return interruptSignal; }

int signalWakeDescriptor() { return wakeReadEnd; }

bool TerminalSignals::takeResize() {
    if (!resizePending) return false;
    // Cleared before the caller reads the size, so a later change is not lost.
    resizePending = 0;
    return true;
}

}  // namespace kelpin
