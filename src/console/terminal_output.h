#pragma once

#include <optional>
#include <string_view>

#include "console/terminal.h"

namespace kelpin {

// The way out to the terminal, on an open description of its own that never
// blocks, so that a terminal that has stopped reading (a stalled line, a
// terminal that stopped reading its input) never holds up an interrupting
// signal: a write waits in a poll on the terminal and the signal wake
// descriptor. Where the terminal cannot be opened again, the descriptor
// given is made non-blocking for the moment of each write.
class TerminalOutput {
public:
    explicit TerminalOutput(int descriptor);
    ~TerminalOutput();
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;

    enum class Sent { All, Interrupted, HungUp };

    // Sends the bytes, waiting while the terminal takes none; stops once an
    // interrupting signal has come and the terminal cannot take more at once,
    // or, given a time to give up at, at that time (on the monotonic clock).
    // A terminal that fails or takes nothing has hung up.
    Sent send(std::string_view bytes, std::optional<Millis> giveUpAt = std::nullopt) const;
    // Where the bytes go: a terminal descriptor, for its modes too.
    int descriptor() const { return descriptor_; }

private:
    // One write that never blocks: the bytes written, 0 when the terminal
    // takes none now, -1 when it failed.
    long writeWithoutWaiting(std::string_view bytes) const;

    int descriptor_;
    bool ownDescriptor_ = false;
};

// Drops what the terminal has not taken yet (a terminal that stopped
// reading), so that the bytes that leave it as the shell had it find room,
// and cancels whatever sequence the dropped bytes cut off. Async-signal-safe.
void discardUntakenOutput(int descriptor);

// The monotonic clock in milliseconds.
Millis monotonicNow();

}  // namespace kelpin
