/*
 * Sends bytes to a terminal that may stop taking them, so that a signal can still end the wait.
 * The constructor settles which descriptor is used, and send() then alternates between
 * non-blocking writes and a poll for room or a wake-up.
 */
#include "console/terminal_output.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "console/terminal_signals.h"

namespace kelpin {

namespace {

// The same terminal opened afresh, non-blocking, or -1: the descriptor's own
// description is shared with the shell, which must not find it changed.
int reopenedWithoutBlocking(int descriptor) {
    struct stat given {};
    if (::fstat(descriptor, &given) != 0 || !S_ISCHR(given.st_mode)) return -1;
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    // O_NOCTTY keeps the terminal from becoming the controlling one, O_CLOEXEC keeps the
    // descriptor out of programs started later.
    const int reopened = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (reopened < 0) return -1;
    struct stat opened {};
    // The path must have led to the same device.
    if (::fstat(reopened, &opened) != 0 || opened.st_rdev != given.st_rdev) {
        ::close(reopened);
        return -1;
    }
    return reopened;
}

}  // namespace

void discardUntakenOutput(int descriptor) {
    ::tcflush(descriptor, TCOFLUSH);
    // CAN: a control sequence or string cut off by the discarding ends here.
    constexpr char cancel = '\x18';
    [[maybe_unused]] const ssize_t written = ::write(descriptor, &cancel, 1);
}

Millis monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 345,678,901 ns give 2345.
    return Millis{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

TerminalOutput::TerminalOutput(int descriptor) : descriptor_(reopenedWithoutBlocking(descriptor)) {
    // Decides both whether the destructor closes the descriptor and whether each write has to
    // switch its flags.
    ownDescriptor_ = descriptor_ >= 0;
    if (!ownDescriptor_) descriptor_ = descriptor;
}

TerminalOutput::~TerminalOutput() {
    if (ownDescriptor_) ::close(descriptor_);
}

// Gives the number of bytes taken, 0 when the terminal has no room now, and -1 on any other error
// or when write takes nothing. A borrowed descriptor is made non-blocking for this one write only,
// as its flags are shared.
long TerminalOutput::writeWithoutWaiting(std::string_view bytes) const {
    const int flags = ownDescriptor_ ? 0 : ::fcntl(descriptor_, F_GETFL);
    if (!ownDescriptor_ && flags >= 0) ::fcntl(descriptor_, F_SETFL, flags | O_NONBLOCK);
    ssize_t written = 0;
    do {
        written = ::write(descriptor_, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    // Kept here because the fcntl below may overwrite errno.
    const int writeError = errno;
    if (!ownDescriptor_ && flags >= 0) ::fcntl(descriptor_, F_SETFL, flags);
    if (written >= 0) return written == 0 ? -1 : written;
    return writeError == EAGAIN ? 0 : -1;
}

TerminalOutput::Sent TerminalOutput::send(std::string_view bytes, std::optional<Millis> giveUpAt) const {
    while (!bytes.empty()) {
        const long written = writeWithoutWaiting(bytes);
        if (written < 0) return Sent::HungUp;
        if (written > 0) {
            // A write may take only part, and the rest goes out on the next round.
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        // Once a signal has come, its wake descriptor stays readable: only a
        // time to give up at lets the terminal have a little longer.
        const bool signalled = pendingInterruptSignal() != 0;
        int timeout = -1;
        if (signalled) {
            if (!giveUpAt) return Sent::Interrupted;
            // With giveUpAt at 5000 and the clock at 4800, poll waits 200 ms at most.
            const Millis left = *giveUpAt - monotonicNow();
            if (left <= 0) return Sent::Interrupted;
            timeout = static_cast<int>(std::min<Millis>(left, INT_MAX));
        }
        // poll skips a negative descriptor, so after a signal only the terminal can end the wait
        // before the timeout.
        pollfd watched[] = {
            {descriptor_, POLLOUT, 0},
            {signalled ? -1 : signalWakeDescriptor(), POLLIN, 0},
        };
        // A poll cut short by a signal goes round again, where the pending signal is looked up.
        if (::poll(watched, std::size(watched), timeout) < 0 && errno != EINTR) return Sent::HungUp;
        if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Sent::HungUp;
    }
    return Sent::All;
}

}  // namespace kelpin
