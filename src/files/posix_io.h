#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <sys/stat.h>

#include "files/file_error.h"

// Thin wrappers over the POSIX calls the file services share: an owned
// descriptor, opening a regular file, and reads and writes that retry EINTR.
namespace kelpin {

// Owns one file descriptor and closes it when destroyed.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { close(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Releases the descriptor; 0, or the errno of a failed close(2). The
    // descriptor is gone either way (Linux never keeps it after close).
    int close() noexcept;

private:
    int fd_ = -1;
};

// A FileError of the form "NAME: reason" for the given errno.
FileError fileError(const std::string& name, int error);
// The FileError for a name that names something other than a regular file:
// what it is (a folder, a FIFO, a socket, a device).
FileError notARegularFile(const std::string& name, mode_t mode);

// Opens path (symbolic links followed) for reading, refusing anything but a
// regular file; a device or FIFO is refused before it is opened, since
// opening one can act on it.
UniqueFd openRegularFileForReading(const std::string& path, const std::string& name);
// The same with path relative to folder, a folder's descriptor.
UniqueFd openRegularFileForReading(int folder, const std::string& path, const std::string& name);

// fstat(2) of the open file; throws FileError.
struct stat statusOf(int fd, const std::string& name);
// Clears O_NONBLOCK, with which a file is opened so that the open itself
// never waits; throws FileError.
void makeBlocking(int fd, const std::string& name);

// read(2) retrying EINTR; throws FileError on failure, 0 at the end.
std::size_t readSome(int fd, char* into, std::size_t capacity, const std::string& name);
// Returns: the size bytes of the open file from offset on, fewer where it ends
// sooner (pread(2), retrying EINTR).
// Throws: FileError where a read fails.
std::string bytesAt(int fd, off_t offset, std::size_t size, const std::string& name);

struct WriteOutcome {
    std::size_t written;  // bytes that reached the descriptor
    int error;            // 0 when all of them did
};
// Writes all of data, retrying partial writes and EINTR.
WriteOutcome writeAll(int fd, std::string_view data);

// The size of the open file; throws FileError.
std::int64_t fileSize(int fd, const std::string& name);

}  // namespace kelpin
