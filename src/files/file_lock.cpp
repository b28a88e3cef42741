#include "files/file_lock.h"

#include <cerrno>
#include <utility>

#include <poll.h>
#include <sys/file.h>

#include "console/terminal.h"
#include "console/terminal_signals.h"
#include "files/posix_io.h"

namespace kelpin {

namespace {

// A blocking flock would be restarted after the signal handlers run, so the
// wait tries again and again, looking at the signals between tries; a signal
// cuts the sleep between them short.
constexpr int retryMilliseconds = 10;

}  // namespace

FileLock::FileLock(int fd, const std::string& name, std::chrono::milliseconds patience) : fd_(fd) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) throw fileError(name, errno);
        if (const int signal = pendingInterruptSignal()) throw Interrupted{signal};
        if (std::chrono::steady_clock::now() >= deadline) {
            throw FileError(name + ": locked by another program for too long");
        }
        ::poll(nullptr, 0, retryMilliseconds);
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

}  // namespace kelpin
