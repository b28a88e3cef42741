#include "console/terminal_signals.h"

#include "console/terminal.h"
#include "console/terminal_output.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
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

// The terminal as a fatal signal leaves it; the descriptor is -1 while the
// rest is being changed.
volatile std::sig_atomic_t restoreDescriptor = -1;
char restoreBytes[maxRestoreBytes];
std::size_t restoreLength = 0;
termios restoreModes{};

// Every signal whose default action ends the process, apart from those the
// program answers itself, and the real-time ones (added at run time).
constexpr int fatalSignals[] = {SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,
                                SIGALRM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

template <typename Each>
void forEachFatalSignal(Each each) {
    for (const int signal : fatalSignals) each(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

// Only async-signal-safe calls: the bytes, without waiting (where the
// terminal does not take them whole at once, after dropping what it has not
// taken), the modes, and then the signal's own action, which the handler's
// SA_RESETHAND has put back.
extern "C" void onFatalSignal(int signal) {
    const int savedErrno = errno;
    if (const int descriptor = restoreDescriptor; descriptor >= 0) {
        pollfd writable{descriptor, POLLOUT, 0};
        ssize_t written = -1;
        if (::poll(&writable, 1, 0) == 1 && (writable.revents & POLLOUT) != 0) {
            written = ::write(descriptor, restoreBytes, restoreLength);
        }
        if (written != static_cast<ssize_t>(restoreLength)) {
            discardUntakenOutput(descriptor);
            written = ::write(descriptor, restoreBytes, restoreLength);
        }
        ::tcsetattr(descriptor, TCSANOW, &restoreModes);
    }
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // A fault comes back as the instruction runs again, now ending the
    // process; a signal raised above has ended it already.
    errno = savedErrno;
}

bool isOurs(const struct sigaction& action, void (*handler)(int)) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == handler;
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
    sigset_t relied{};
    sigemptyset(&relied);
    for (std::size_t i = 0; i < std::size(caught); ++i) {
        sigaction(caught[i], &action, &previous_[i]);
        sigaddset(&relied, caught[i]);
    }

    struct sigaction fatal {};
    fatal.sa_handler = onFatalSignal;
    sigemptyset(&fatal.sa_mask);
    // The action goes back to the default as the handler starts, and the
    // signal stays unblocked in it, so that raising it again ends the process.
    fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
    forEachFatalSignal([&](int signal) {
        struct sigaction& previous = previousFatal_[signal];
        sigaction(signal, nullptr, &previous);
        if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) return;
        sigaction(signal, &fatal, nullptr);
        sigaddset(&relied, signal);
    });
    sigprocmask(SIG_UNBLOCK, &relied, &previousMask_);
}

TerminalSignals::~TerminalSignals() {
    forgetTerminalRestore();
    // Where a handler of the program's took a signal over meanwhile (SIGPIPE
    // ignored for the spooler), it stays.
    forEachFatalSignal([&](int signal) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        if (isOurs(current, onFatalSignal)) sigaction(signal, &previousFatal_[signal], nullptr);
    });
    for (std::size_t i = 0; i < std::size(caught); ++i) sigaction(caught[i], &previous_[i], nullptr);
    sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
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

void throwIfInterrupted() {
    if (const int signal = interruptSignal) throw Interrupted{signal};
}

void keepTerminalRestore(int descriptor, std::string_view bytes, const termios& modes) {
    forgetTerminalRestore();
    restoreLength = std::min(bytes.size(), maxRestoreBytes);
    std::memcpy(restoreBytes, bytes.data(), restoreLength);
    restoreModes = modes;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    restoreDescriptor = descriptor;
}

void forgetTerminalRestore() {
    restoreDescriptor = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace kelpin
