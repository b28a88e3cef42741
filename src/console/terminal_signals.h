#pragma once

#include <csignal>
#include <iterator>
#include <string_view>

#include <termios.h>

namespace kelpin {

// Catches the signals a full-screen program must answer: SIGINT, SIGQUIT,
// SIGTERM and SIGHUP end the run; SIGWINCH and SIGCONT (back from a stop)
// ask for the screen to be drawn afresh. The handlers only set flags and
// write a byte into a pipe, so a wait can sleep on the pipes beside its own
// descriptors and wake for nothing else. Every other signal whose default
// action ends the process (SIGXCPU, SIGUSR1, SIGALRM, SIGSEGV, SIGABRT, ...)
// still ends it by that signal, so the exit status tells what happened, but
// puts the terminal back first (keepTerminalRestore). One that is ignored,
// or has a handler already (the address sanitizer's), is left as it is; a
// handler put in later that passes on what is not its own (the mapped
// windows' SIGBUS) passes it to this one. All of these are unblocked,
// whatever mask the program inherited. Installed for the object's lifetime
// (one at a time); the earlier handlers and mask come back after. Installing
// them before ncurses starts keeps ncurses from putting its own in.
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
    struct sigaction previousFatal_[NSIG];
    sigset_t previousMask_;
};

// For any wait of the program, also outside the terminal (the print spooler):
// the interrupting signal that has arrived, or 0; and a descriptor that turns
// readable when an interrupting signal arrives, to poll beside the
// descriptors waited on (-1 while no TerminalSignals is installed). Draining
// it loses nothing: the signal stays pending, and once one has come, the run
// ends.
int pendingInterruptSignal();
int signalWakeDescriptor();
// Throws Interrupted once an interrupting signal has arrived: long work (a
// huge line read, copied or written) asks between two of its slices.
void throwIfInterrupted();

// What a signal that ends the process puts back on the terminal before it
// goes: the bytes (at most maxRestoreBytes, written only as far as the
// terminal takes them at once) and then the modes, on the descriptor. Kept
// until forgotten; the handler reads it at any moment, so it is copied in
// while the handler would find nothing.
inline constexpr std::size_t maxRestoreBytes = 256;
void keepTerminalRestore(int descriptor, std::string_view bytes, const termios& modes);
void forgetTerminalRestore();

}  // namespace kelpin
