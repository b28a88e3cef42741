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
#include "files/read_back.h"

namespace kelpin {

namespace {

// How much of a line may wait in the page cache before it is sent to disk.
constexpr std::size_t syncStride = 16 * 1024 * 1024;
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

ReadRange FileAppender::byteRanges() const {
    return [this](std::int64_t from, std::int64_t to) {
        return bytesAt(fd_.get(), from, static_cast<std::size_t>(to - from), name_);
    };
}

std::string FileAppender::lastHeading(std::int64_t size) const {
    const auto heading = nearestLineBack(byteRanges(), size, size - headingLookBack, isAreaHeading);
    return heading ? heading->content : std::string();
}

std::string unfinishedTagNote(std::string_view name, std::int64_t bytes) {
    return std::string(name) + ": cut off " + std::to_string(bytes) + " bytes at its end, a tag left unfinished";
}

std::int64_t FileAppender::finishedLength(std::int64_t size) const { return afterLastLineFeed(byteRanges(), size); }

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
