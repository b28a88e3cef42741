#pragma once

#include <chrono>
#include <string>

namespace kelpin {

// An exclusive flock(2) on an open file, released when the object goes. The
// lock belongs to the open file description, so closing another descriptor
// of the same file does not release it.
class FileLock {
public:
    // How long another program may hold the lock before the wait gives up.
    static constexpr std::chrono::milliseconds defaultPatience{30'000};

    // Waits for the lock. A signal that ends the run cuts the wait short with
    // Interrupted; a lock held elsewhere for longer than patience, or a
    // descriptor that cannot be locked, throws FileError.
    FileLock(int fd, const std::string& name, std::chrono::milliseconds patience = defaultPatience);
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

}  // namespace kelpin
