#include "files/file_appender.h"

#include <cerrno>
#include <csignal>
#include <utility>

#include <unistd.h>

#include "files/append_target.h"
#include "files/path_resolver.h"

namespace kelpin {

FileAppender::FileAppender(std::string name, std::string headerLine)
    : Impl(std::move(name)), headerLine_(std::move(headerLine)) {
    std::signal(SIGXFSZ, SIG_IGN);
    fd_ = openAppendTarget(resolvePath(name_), name_);
    append("");
}

// Every append was forced to disk already; nothing waits for the close.
void FileAppender::close() {
    if (const int error = fd_.close(); error != 0) throw fileError(name_, error);
}

void FileAppender::closeQuietly() noexcept { fd_.close(); }

std::int64_t FileAppender::length() { return fileSize(fd_.get(), name_); }

void FileAppender::writeLine(std::string_view text) { append(withLineEnd(text)); }

FileLock FileAppender::lockNamedFile() {
    for (;;) {
        UniqueFd named;
        {
            FileLock lock(fd_.get(), name_);
            // Resolved again: another file may match the name's case now.
            const std::string path = resolvePath(name_);
            if (namesOpenFile(path, fd_.get(), name_)) return lock;
            named = openAppendTarget(path, name_);
        }
        // Closing the old handle after its lock is gone; the new one is
        // locked and looked at again, as anything may have happened to it.
        fd_ = std::move(named);
    }
}

void FileAppender::append(std::string_view lines) {
    const FileLock lock = lockNamedFile();
    // Decided under the lock, so of two runs only one finds the file empty.
    const std::int64_t sizeBefore = fileSize(fd_.get(), name_);
    std::string bytes = sizeBefore == 0 && !headerLine_.empty() ? withLineEnd(headerLine_) : std::string();
    bytes += lines;
    if (bytes.empty()) return;
    const WriteOutcome outcome = writeAll(fd_.get(), bytes);
    if (outcome.error != 0) {
        // Nobody else appends while the lock is held, so this cuts off only
        // what this write added.
        const bool cutOff = outcome.written == 0 || ::ftruncate(fd_.get(), sizeBefore) == 0;
        std::string message = fileError(name_, outcome.error).what();
        if (!cutOff) message += " (and the part written could not be cut off)";
        throw FileError(message);
    }
    if (::fsync(fd_.get()) != 0) throw fileError(name_, errno);
}

}  // namespace kelpin
