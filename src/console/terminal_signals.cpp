#include "console/terminal_signals.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace kelpin {

namespace {

volatile std::sig_atomic_t interruptSignal = 0;
volatile std::sig_atomic_t redrawPending = 0;

// A self-pipe: the handler writes a byte so that a poll wakes up.
struct WakePipe {
    int readEnd = -1;
    int writeEnd = -1;

    void open() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
            readEnd = ends[0];
            writeEnd = ends[1];
        }
    }
    void close() {
        if (readEnd < 0) return;
        ::close(std::exchange(readEnd, -1));
        ::close(std::exchange(writeEnd, -1));
    }
    // Async-signal-safe; a full pipe already wakes every poll.
    void wake() const {
        if (writeEnd < 0) return;
        const int savedErrno = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
        errno = savedErrno;
    }
    void drain() const {
        char bytes[64];
        while (readEnd >= 0 && ::read(readEnd, bytes, sizeof bytes) > 0) {
        }
    }
};

// Apart, so that a redraw never wakes a wait that only heeds interrupts.
WakePipe interruptWake;
WakePipe redrawWake;

extern "C" void onSignal(int signal) {
    if (signal == SIGWINCH || signal == SIGCONT) {
        redrawPending = 1;
        redrawWake.wake();
    } else {
        interruptSignal = signal;
        interruptWake.wake();
    }
}

}  // namespace

TerminalSignals::TerminalSignals() {
    interruptSignal = 0;
    redrawPending = 0;
    interruptWake.open();
    redrawWake.open();
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Restarting keeps file and pipe calls elsewhere free of EINTR; a wait
    // sleeps on the wake pipes, so it needs no EINTR to notice a signal.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(caught); ++i) sigaction(caught[i], &action, &previous_[i]);
}

TerminalSignals::~TerminalSignals() {
    for (std::size_t i = 0; i < std::size(caught); ++i) sigaction(caught[i], &previous_[i], nullptr);
    interruptWake.close();
    redrawWake.close();
}

int TerminalSignals::pendingInterrupt() const { return interruptSignal; }

bool TerminalSignals::takeRedraw() {
    // Emptied before the flag is looked at, so a signal in between leaves a
    // byte behind and is seen at the next wait; the flag is cleared before
    // the caller reads the size, so a later change is not lost.
    redrawWake.drain();
    if (!redrawPending) return false;
    redrawPending = 0;
    return true;
}

int TerminalSignals::redrawWakeDescriptor() const { return redrawWake.readEnd; }

int pendingInterruptSignal() { return interruptSignal; }

int signalWakeDescriptor() { return interruptWake.readEnd; }

}  // namespace kelpin
