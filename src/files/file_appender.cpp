#include "files/file_appender.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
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
// How much of the file's end is read at a time to find its last line end.
constexpr std::int64_t lineEndSearchSlice = 64 * 1024;

}  // namespace

FileAppender::FileAppender(AppendPlace place, std::string headerLine, EndNotes* notes)
    : Impl(place.name), place_(std::move(place)), headerLine_(std::move(headerLine)), notes_(notes) {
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

std::string unfinishedTagNote(std::string_view name, std::int64_t bytes) {
    return std::string(name) + ": cut off " + std::to_string(bytes) + " bytes at its end, a tag left unfinished";
}

// Read back from the end a slice at a time: an unfinished line may be as
// long as the longest line of a list, and a signal ends the run meanwhile.
std::int64_t FileAppender::finishedLength(std::int64_t size) const {
    if (size == 0) return 0;
    const std::unique_ptr<char[]> slice(new char[lineEndSearchSlice]);
    std::int64_t end = size;
    while (end > 0) {
        throwIfInterrupted();
        const std::int64_t from = std::max<std::int64_t>(0, end - lineEndSearchSlice);
        const ssize_t got = ::pread(fd_.get(), slice.get(), static_cast<std::size_t>(end - from), from);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw fileError(name_, errno);
        // Cut meanwhile by another program: what is left is looked at again.
        if (got < end - from) {
            end = from + got;
            continue;
        }
        if (const void* lineFeed = ::memrchr(slice.get(), '\n', static_cast<std::size_t>(got))) {
            return from + (static_cast<const char*>(lineFeed) - slice.get()) + 1;
        }
        end = from;
    }
    return 0;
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
    std::int64_t sizeBefore = fileSize(fd_.get(), name_);
    // A line's end goes in only after all of it, so a last line without one
    // is a tag that never finished (its run was killed while copying it, or
    // the list changed under it): it goes before anything is added. Nobody
    // else writes while the lock is held.
    const std::int64_t finished = finishedLength(sizeBefore);
    const bool cutUnfinished = finished < sizeBefore;
    if (cutUnfinished) {
        if (::ftruncate(fd_.get(), finished) != 0) throw fileError(name_, errno);
        if (notes_ != nullptr) notes_->push_back(unfinishedTagNote(name_, sizeBefore - finished));
        sizeBefore = finished;
    }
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
        throwIfInterrupted();
        if (total.error != 0 || bytes.empty()) return;
        writeBytes(bytes);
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
    // A cut alone goes to disk too.
    if (total.written == 0 && total.error == 0 && !cutUnfinished) return;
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
