/*
 * Turns failed system calls on files into a FileError carrying the caller's name for the file,
 * while UniqueFd::close() and writeAll() hand back an errno instead. Opening goes first by path,
 * then by descriptor: the type is checked, the file opened without waiting, its type checked again
 * and blocking mode restored before the caller gets the handle. Nothing is kept between calls but
 * the descriptor a UniqueFd owns.
 */
#include "files/posix_io.h"

#include <cerrno>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelpin {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        // The old descriptor goes first, and an error from closing it is dropped here; a caller
        // that needs it calls close() beforehand.
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

int UniqueFd::close() noexcept {
    if (fd_ < 0) return 0;
    // fd_ is -1 before the system call runs, so even after a failure a second close() or the
    // destructor finds nothing to close.
    const int result = ::close(std::exchange(fd_, -1));
    // EINTR from close still releases the descriptor on Linux; retrying
    // could close a descriptor someone else has been given since.
    return result == 0 || errno == EINTR ? 0 : errno;
}

FileError fileError(const std::string& name, int error) {
    return FileError(name, std::system_category().message(error));
}

FileError notARegularFile(const std::string& name, mode_t mode) {
    const char* what = S_ISDIR(mode)                    ? "is a folder, not a file"
                       : S_ISFIFO(mode)                 ? "is a FIFO (a named pipe), not a file"
                       : S_ISSOCK(mode)                 ? "is a socket, not a file"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "is a device, not a file"
                       : S_ISLNK(mode)                  ? "is a symbolic link"
                                                        : "is not a regular file";
    return FileError(name, what);
}

UniqueFd openRegularFileForReading(const std::string& path, const std::string& name) {
    return openRegularFileForReading(AT_FDCWD, path, name);
}

UniqueFd openRegularFileForReading(int folder, const std::string& path, const std::string& name) {
    struct stat seen {};
    // Flag 0 follows symbolic links, so the mode tested is the target's.
    if (::fstatat(folder, path.c_str(), &seen, 0) != 0) throw fileError(name, errno);
    if (!S_ISREG(seen.st_mode)) throw notARegularFile(name, seen.st_mode);
    // Checked again on the handle: the name may have been replaced meanwhile.
    UniqueFd fd(::openat(folder, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) throw fileError(name, errno);
    if (const mode_t mode = statusOf(fd.get(), name).st_mode; !S_ISREG(mode)) throw notARegularFile(name, mode);
    // If this or the check above throws, fd's destructor closes the file.
    makeBlocking(fd.get(), name);
    return fd;
}

struct stat statusOf(int fd, const std::string& name) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw fileError(name, errno);
    return status;
}

void makeBlocking(int fd, const std::string& name) {
    const int statusFlags = ::fcntl(fd, F_GETFL);
    if (statusFlags < 0 || ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) throw fileError(name, errno);
}

// A capacity of 0 would also return 0 and look like the end of the file; LineReader::refill()
// rules that out by refusing a full buffer first.
std::size_t readSome(int fd, char* into, std::size_t capacity, const std::string& name) {
    for (;;) {
        const ssize_t got = ::read(fd, into, capacity);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw fileError(name, errno);
    }
}

std::string bytesAt(int fd, off_t offset, std::size_t size, const std::string& name) {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        // With size 10 and a first read of 6 bytes, the next asks for 4 at offset + 6. The
        // descriptor's own file position stays put.
        const ssize_t count = ::pread(fd, bytes.data() + got, size - got, offset + static_cast<off_t>(got));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw fileError(name, errno);
        if (count == 0) break;
        got += static_cast<std::size_t>(count);
    }
    bytes.resize(got);
    return bytes;
}

// Never throws FileError: after a failure, written tells how much of data went out before it.
// Empty data gives {0, 0} without a system call.
WriteOutcome writeAll(int fd, std::string_view data) {
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t put = ::write(fd, data.data() + written, data.size() - written);
        if (put > 0) {
            written += static_cast<std::size_t>(put);
        } else if (put == 0) {
            return {written, EIO};  // no progress and no reason: do not spin
        } else if (errno != EINTR) {
            return {written, errno};
        }
    }
    return {written, 0};
}

std::int64_t fileSize(int fd, const std::string& name) { return static_cast<std::int64_t>(statusOf(fd, name).st_size); }

}  // namespace kelpin
