#include "files/file_appender.h"

#include <cerrno>
#include <utility>

#include <unistd.h>

namespace kelpin {

FileAppender::FileAppender(UniqueFd fd, std::string name)
    : Impl(std::move(name)), fd_(std::move(fd)), size_(fileSize(fd_.get(), name_)) {}

void FileAppender::close() {
    const int syncError = ::fsync(fd_.get()) == 0 ? 0 : errno;
    const int closeError = fd_.close();
    if (syncError != 0) throw fileError(name_, syncError);
    if (closeError != 0) throw fileError(name_, closeError);
}

void FileAppender::closeQuietly() noexcept { fd_.close(); }

void FileAppender::writeLine(std::string_view text) {
    const std::string line = withLineEnd(text);
    const WriteOutcome outcome = writeAll(fd_.get(), line);
    if (outcome.error != 0) failLine(outcome);
    size_ += static_cast<std::int64_t>(line.size());
}

void FileAppender::writeLine(const LineBytes& line) {
    WriteOutcome total{0, 0};
    auto write = [&](std::string_view piece) {
        if (total.error != 0) return;
        const WriteOutcome outcome = writeAll(fd_.get(), piece);
        total.written += outcome.written;
        total.error = outcome.error;
    };
    try {
        line.forEachPiece(write);
    } catch (const FileError&) {
        // The source failed: what was written of the line goes again.
        if (total.written > 0 && ::ftruncate(fd_.get(), size_) != 0) {
            throw FileError(name_ + ": a line could not be cut off after its source failed");
        }
        throw;
    }
    write("\r\n");
    if (total.error != 0) failLine(total);
    size_ += static_cast<std::int64_t>(total.written);
}

void FileAppender::failLine(WriteOutcome outcome) {
    // The program is the file's only writer while it holds this handle,
    // so the size before the line is the one tracked here.
    const bool cutOff = outcome.written == 0 || ::ftruncate(fd_.get(), size_) == 0;
    std::string message = fileError(name_, outcome.error).what();
    if (!cutOff) message += " (and the part written could not be cut off)";
    throw FileError(message);
}

}  // namespace kelpin
