#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace kelpin {

class Console;

// An exclusive flock(2) on an open file, released when the object goes. The
// lock belongs to the open file description, so closing another descriptor
// of the same file does not release it.
class FileLock {
public:
    // How long another program may hold the lock before a wait without a
    // console gives up.
    static constexpr std::chrono::milliseconds defaultPatience{30'000};

    // Waits for the lock. A signal that ends the run cuts the wait short with
    // Interrupted; a descriptor that cannot be locked throws FileError. A
    // wait shown on the console (LockWaitsShownOn) lasts as long as another
    // program holds the lock: the user sees why and may end it. Without one,
    // a lock held elsewhere for longer than patience throws FileError.
    FileLock(int fd, const std::string& name, std::chrono::milliseconds patience = defaultPatience);
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    // One try without waiting; false while another holds the lock.
    bool tryLock(const std::string& name) const;

    int fd_;
};

// While one lives, a wait for a lock that another program holds goes through
// the console (Console::waitUntil): the screen says what the program waits
// for, keys typed meanwhile are dropped, the wait runs on the console's clock
// and has no limit. Without one (tools and tests without a screen) the wait
// only sleeps, for at most its patience.
// One at a time.
class LockWaitsShownOn {
public:
    explicit LockWaitsShownOn(Console& console);
    ~LockWaitsShownOn();
    LockWaitsShownOn(const LockWaitsShownOn&) = delete;
    LockWaitsShownOn& operator=(const LockWaitsShownOn&) = delete;
};

// What the screen says while the program waits for the named file's lock:
// the name between these two, its start given up where the row is too short.
inline constexpr std::string_view lockWaitOpening = "Waiting: Another Program Has Locked ";
inline constexpr std::string_view lockWaitClosing = "  (Ctrl-C Quits)";
std::string lockWaitNotice(const std::string& name);

}  // namespace kelpin
