#include "files/file_lock.h"

#include <cerrno>
#include <utility>

#include <poll.h>
#include <sys/file.h>

#include "console/console.h"
#include "console/fitted_name.h"
#include "console/terminal_signals.h"
#include "files/posix_io.h"

namespace kelpin {

namespace {

// A blocking flock would be restarted after the signal handlers run, so the
// wait tries again and again, looking at the signals between tries; a signal
// cuts the sleep between them short.
constexpr int retryMilliseconds = 10;

Console* waitConsole = nullptr;

}  // namespace

std::string lockWaitNotice(const std::string& name) { return withNameFitted(lockWaitOpening, name, lockWaitClosing); }

FileLock::FileLock(int fd, const std::string& name, std::chrono::milliseconds patience) : fd_(fd) {
    if (waitConsole != nullptr) {
        waitConsole->waitUntil([&] { return tryLock(name); }, lockWaitNotice(name));
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!tryLock(name)) {
        throwIfInterrupted();
        if (std::chrono::steady_clock::now() >= deadline) {
            throw FileError(name, "locked by another program for too long");
        }
        ::poll(nullptr, 0, retryMilliseconds);
    }
}

bool FileLock::tryLock(const std::string& name) const {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) throw fileError(name, errno);
    return false;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

LockWaitsShownOn::LockWaitsShownOn(Console& console) { waitConsole = &console; }

LockWaitsShownOn::~LockWaitsShownOn() { waitConsole = nullptr; }

}  // namespace kelpin
