#pragma once

#include <csignal>
#include <iterator>

namespace kelpin {

// Catches the signals a full-screen program must answer: SIGINT, SIGTERM and
// SIGHUP end the run, SIGWINCH asks for a redraw. The handlers only set
// flags, which the terminal reads between waits and presents. Installed for
// the object's lifetime (one at a time); the earlier handlers come back after.
// Installing them before ncurses starts keeps ncurses from putting its own in.
class TerminalSignals {
public:
    TerminalSignals();
    ~TerminalSignals();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // The interrupting signal that arrived, or 0.
    int pendingInterrupt() const;
    // Whether the window size changed since the last call.
    bool takeResize();

private:
    static constexpr int caught[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH};
    struct sigaction previous_[std::size(caught)];
};

// For any wait of the program, also outside the terminal (the print spooler):
// the interrupting signal that has arrived, or 0; and a descriptor that turns
// readable when a caught signal arrives, to poll beside the descriptors waited
// on (-1 while no TerminalSignals is installed). Never drained here: once an
// interrupting signal has come, the run ends.
int pendingInterruptSignal();
int signalWakeDescriptor();

}  // namespace kelpin
