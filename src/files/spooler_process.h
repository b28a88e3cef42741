#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "files/posix_io.h"

namespace kelpin {

// One run of the print spooler command `lp -s -t TITLE`, found on PATH and
// started without a shell. It runs in a session of its own, so it has no
// controlling terminal to write on; its standard input is the pipe this
// object writes, its output is discarded, what it says on its standard
// error goes into the failure's reason (its start, bounded), it holds no
// other descriptor of ours and starts with every signal at its default and
// none blocked.
//
// Every wait gives way to the interrupting signals: the command is stopped
// and Interrupted is thrown. A command that neither reads nor ends for the
// stall limit is stopped and is a FileError, as is any other failure.
class SpoolerProcess {
public:
    // Starts the command; FileError when it cannot be started.
    SpoolerProcess(const std::string& name, const std::string& title, std::chrono::milliseconds stallLimit);
    // Stops the command if it still runs.
    ~SpoolerProcess();
    SpoolerProcess(const SpoolerProcess&) = delete;
    SpoolerProcess& operator=(const SpoolerProcess&) = delete;

    // Writes all of the bytes to the command's input.
    void send(std::string_view bytes);
    // Ends the command's input and waits for it to end; anything but exit
    // status 0 is a failure.
    void finish();
    // Stops the command (SIGTERM, then SIGKILL) and reaps it.
    void stop() noexcept;

private:
    enum class Wakeup { PipeWritable, CommandEnded, Signal, TimedOut };
    using Clock = std::chrono::steady_clock;

    // Waits for the pipe to take bytes (when asked to), the command to end,
    // an interrupting signal (when asked to) or the deadline, whichever
    // comes first.
    Wakeup await(bool forPipe, bool forSignals, Clock::time_point deadline);
    // Whether the command has ended; it stays unreaped.
    bool hasEnded();
    // Sends the signal to the command's process group, or to the command
    // alone should it have left the group.
    void signalCommand(int signal) noexcept;
    // Collects the ended command's wait status.
    void reap() noexcept;
    // Stop the command and throw: Interrupted for a signal, FileError else.
    [[noreturn]] void giveUp(Wakeup why);
    // lp stopped reading before the job was whole: waits for its end, which
    // says why.
    [[noreturn]] void failEndedEarly(Clock::time_point deadline);
    // The reason, then what lp said, if anything.
    [[noreturn]] void failBecause(const std::string& reason);
    // Takes what lp has said since, up to the bound; the rest is dropped.
    void readWhatLpSays() noexcept;

    const std::string name_;
    const std::chrono::milliseconds stallLimit_;
    UniqueFd pipe_;
    // The read end of lp's standard error, until lp closes it.
    UniqueFd errors_;
    std::string said_;
    // Readable once the command has ended; not valid where the kernel has no
    // pidfd_open, and then the waits look with waitpid at short intervals.
    UniqueFd endDescriptor_;
    pid_t child_ = -1;
    // The wait status once the command is reaped.
    std::optional<int> status_;
};

}  // namespace kelpin
