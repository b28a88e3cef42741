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
#include "files/area_heading.h"
#include "files/line_format.h"
#include "files/path_resolver.h"

namespace kelpin {

namespace {

// How much of a line may wait in the page cache before it is sent to disk.
constexpr std::size_t syncStride = 16 * 1024 * 1024;
// How much of the file's end is read at a time to find its last line end.
constexpr std::int64_t lineEndSearchSlice = 64 * 1024;
// How far back from a tag file's end its last area heading is looked for:
// one not found there is written again, which does no harm.
constexpr std::int64_t headingLookBack = 64 * 1024;

}  // namespace

FileAppender::FileAppender(AppendPlace place, std::string headerLine, EndNotes* notes)
    : Impl(place.name), place_(std::move(place)), headerLine_(std::move(headerLine)), notes_(notes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const Located located = locate();
    fd_ = openAppendTarget(located.at(), located.path, name_, place_.ownerOnly ? 0600 : 0666);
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

void FileAppender::writeLine(const LineBytes& line) { append(EndedLine(line)); }

void FileAppender::emptyTo(std::string_view headerLine) {
    const FileLock lock = lockNamedFile();
    if (::ftruncate(fd_.get(), 0) != 0) throw fileError(name_, errno);
    if (!headerLine.empty()) {
        // A header that does not fit leaves the file empty, as a new one.
        if (const WriteOutcome outcome = writeAll(fd_.get(), withLineEnd(headerLine)); outcome.error != 0) {
            const bool cutOff = ::ftruncate(fd_.get(), 0) == 0;
            throw FileError(name_, fileError(name_, outcome.error).reason() +
                                       (cutOff ? "" : " (and the part written could not be cut off)"));
        }
    }
    if (::fsync(fd_.get()) != 0) throw fileError(name_, errno);
}

void FileAppender::writeLinesUnder(std::string_view heading, const LineBytes& lines) { append(lines, heading); }

std::string FileAppender::lastHeading(std::int64_t size) const {
    const std::int64_t start = std::max<std::int64_t>(0, size - headingLookBack);
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    std::size_t got = 0;
    while (got < tail.size()) {
        const ssize_t count = ::pread(fd_.get(), tail.data() + got, tail.size() - got, start + static_cast<off_t>(got));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw fileError(name_, errno);
        if (count == 0) break;
        got += static_cast<std::size_t>(count);
    }
    tail.resize(got);
    std::string_view heading;
    // A line cut by the look-back's start is not looked at.
    std::size_t lineStart = start == 0 ? 0 : tail.find(lineFeed);
    if (start != 0) lineStart = lineStart == std::string::npos ? tail.size() : lineStart + 1;
    while (lineStart < tail.size()) {
        const std::size_t end = tail.find(lineFeed, lineStart);
        if (end == std::string::npos) break;  // unfinished: no heading yet
        const std::string_view line(tail.data() + lineStart, contentEndBefore(tail, end) - lineStart);
        if (isAreaHeading(line)) heading = line;
        lineStart = end + 1;
    }
    return std::string(heading);
}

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
            named = openAppendTarget(located.at(), located.path, name_, place_.ownerOnly ? 0600 : 0666);
        }
        // Closing the old handle after its lock is gone; the new one is
        // locked and looked at again, as anything may have happened to it.
        fd_ = std::move(named);
    }
}

void FileAppender::append(const LineBytes& lines, std::string_view heading) {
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
    if (!heading.empty() && lastHeading(sizeBefore) != heading) write(withLineEnd(heading));
    // A long line's source failed or changed, or the run ends: what was
    // written of it goes again.
    auto cutBack = [&] {
        if (total.written > 0 && ::ftruncate(fd_.get(), sizeBefore) != 0) {
            throw FileError(name_, "a line could not be cut off after it was stopped");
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
        std::string reason = fileError(name_, total.error).reason();
        if (!cutOff) reason += " (and the part written could not be cut off)";
        throw FileError(name_, reason);
    }
    if (::fsync(fd_.get()) != 0) throw fileError(name_, errno);
}

}  // namespace kelpin
