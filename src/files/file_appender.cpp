#include "files/file_appender.h"

#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "console/terminal.h"
#include "console/terminal_signals.h"
#include "files/append_target.h"
#include "files/path_resolver.h"

namespace kelpin {

namespace {

// How much of a line may wait in the page cache before it is sent to disk.
constexpr std::size_t syncStride = 16 * 1024 * 1024;

}  // namespace

FileAppender::FileAppender(AppendPlace place, std::string headerLine)
    : Impl(place.name), place_(std::move(place)), headerLine_(std::move(headerLine)) {
    std::signal(SIGXFSZ, SIG_IGN);
    const Located located = locate();
    fd_ = openAppendTarget(located.at(), located.path, name_);
    append(WholeLineBytes(""));
}

// Found afresh for each line: beside, another file may match the name's case
// now; in the user's data folder, the folders may have gone or been replaced.
FileAppender::Located FileAppender::locate() const {
    if (!place_.inUserData()) return {UniqueFd(), resolvePath(name_)};
    return {openUserDataFolder(place_), place_.leaf};
}

// Every append was forced to disk already; nothing waits for the close.
void FileAppender::close() {
    if (const int error = fd_.close(); error != 0) throw fileError(name_, error);
}

void FileAppender::closeQuietly() noexcept { fd_.close(); }

std::int64_t FileAppender::length() { return fileSize(fd_.get(), name_); }

void FileAppender::writeLine(std::string_view text) { append(WholeLineBytes(withLineEnd(text))); }

namespace {

// A line's pieces, then its CR LF.
class EndedLine final : public LineBytes {
public:
    explicit EndedLine(const LineBytes& line) : line_(line) {}
    void forEachPiece(const std::function<void(std::string_view)>& take) const override {
        line_.forEachPiece(take);
        take("\r\n");
    }

private:
    const LineBytes& line_;
};

}  // namespace

void FileAppender::writeLine(const LineBytes& line) { append(EndedLine(line)); }

bool FileAppender::endsInLineFeed(std::int64_t size) const {
    for (;;) {
        char last = 0;
        const ssize_t got = ::pread(fd_.get(), &last, 1, size - 1);
        if (got == 1) return last == '\n';
        if (got == 0) return true;  // cut meanwhile by another program: nothing to end
        if (errno != EINTR) throw fileError(name_, errno);
    }
}

FileLock FileAppender::lockNamedFile() {
    for (;;) {
        UniqueFd named;
        {
            FileLock lock(fd_.get(), name_);
            const Located located = locate();
            if (namesOpenFile(located.at(), located.path, fd_.get(), name_)) return lock;
            named = openAppendTarget(located.at(), located.path, name_);
        }
        // Closing the old handle after its lock is gone; the new one is
        // locked and looked at again, as anything may have happened to it.
        fd_ = std::move(named);
    }
}

void FileAppender::append(const LineBytes& lines) {
    const FileLock lock = lockNamedFile();
    // Decided under the lock, so of two runs only one finds the file empty.
    const std::int64_t sizeBefore = fileSize(fd_.get(), name_);
    // Never glued onto a last line without a line end (one typed in with an
    // editor, or left by a run that was killed): it is ended first, and kept.
    bool lineEnded = sizeBefore == 0 || endsInLineFeed(sizeBefore);
    WriteOutcome total{0, 0};
    std::size_t synced = 0;
    auto writeBytes = [&](std::string_view bytes) {
        const WriteOutcome outcome = writeAll(fd_.get(), bytes);
        total.written += outcome.written;
        total.error = outcome.error;
        // A huge line goes to disk as it is written, so the fsync at its end,
        // which no signal cuts short, has little left to do.
        if (total.error == 0 && total.written - synced >= syncStride) {
            ::sync_file_range(fd_.get(), sizeBefore + static_cast<std::int64_t>(synced),
                              static_cast<std::int64_t>(total.written - synced),
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            synced = total.written;
        }
    };
    auto write = [&](std::string_view bytes) {
        // A signal that ends the run stops a huge line between two pieces.
        if (const int signal = pendingInterruptSignal()) throw Interrupted{signal};
        if (total.error != 0 || bytes.empty()) return;
        if (!std::exchange(lineEnded, true)) writeBytes("\r\n");
        if (total.error == 0) writeBytes(bytes);
    };
    if (sizeBefore == 0 && !headerLine_.empty()) write(withLineEnd(headerLine_));
    // A long line's source failed or changed, or the run ends: what was
    // written of it goes again.
    auto cutBack = [&] {
        if (total.written > 0 && ::ftruncate(fd_.get(), sizeBefore) != 0) {
            throw FileError(name_ + ": a line could not be cut off after it was stopped");
        }
    };
    try {
        lines.forEachPiece(write);
    } catch (const FileError&) {
        cutBack();
        throw;
    } catch (const Interrupted&) {
        cutBack();
        throw;
    }
    if (total.written == 0 && total.error == 0) return;
    if (total.error != 0) {
        // Nobody else appends while the lock is held, so this cuts off only
        // what this write added.
        const bool cutOff = total.written == 0 || ::ftruncate(fd_.get(), sizeBefore) == 0;
        std::string message = fileError(name_, total.error).what();
        if (!cutOff) message += " (and the part written could not be cut off)";
        throw FileError(message);
    }
    if (::fsync(fd_.get()) != 0) throw fileError(name_, errno);
}

}  // namespace kelpin
