#pragma once

#include <csignal>
#include <iterator>

namespace kelpin {

// Catches the signals a full-screen program must answer: SIGINT, SIGQUIT,
// SIGTERM and SIGHUP end the run; SIGWINCH and SIGCONT (back from a stop)
// ask for the screen to be drawn afresh. The handlers only set flags and
// write a byte into a pipe, so a wait can sleep on the pipes beside its own
// descriptors and wake for nothing else. Installed for the object's lifetime
// (one at a time); the earlier handlers come back after. Installing them
// before ncurses starts keeps ncurses from putting its own in.
class TerminalSignals {
public:
    TerminalSignals();
    ~TerminalSignals();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // The interrupting signal that arrived, or 0.
    int pendingInterrupt() const;
    // Whether the screen is to be drawn afresh since the last call.
    bool takeRedraw();
    // Turns readable when a redraw is asked for; takeRedraw() empties it.
    int redrawWakeDescriptor() const;

private:
    static constexpr int caught[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT};
    struct sigaction previous_[std::size(caught)];
};

// For any wait of the program, also outside the terminal (the print spooler):
// the interrupting signal that has arrived, or 0; and a descriptor that turns
// readable when an interrupting signal arrives, to poll beside the
// descriptors waited on (-1 while no TerminalSignals is installed). Draining
// it loses nothing: the signal stays pending, and once one has come, the run
// ends.
int pendingInterruptSignal();
int signalWakeDescriptor();

}  // namespace kelpin
