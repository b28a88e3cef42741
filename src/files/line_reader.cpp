#include "files/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include "console/terminal_signals.h"
#include "files/line_format.h"

namespace kelpin {

namespace {

// A full piece and the CR LF that may end it.
constexpr std::size_t searchWindow = LineReader::pieceSize + 2;
// Reading on to settle a piece's line end needs room for the bytes after it.
static_assert(LineReader::bufferSize >= searchWindow + settlingBytes);
// Copying a long line from the file goes this much at a time.
constexpr std::size_t copyChunk = 64 * 1024;

}  // namespace

LineReader::LineReader(UniqueFd fd, std::string name, ReadingWay way) : Impl(std::move(name)), fd_(std::move(fd)) {
    knownSize_ = fileSize(fd_.get(), name_);
    sizeTellsNothing_ = knownSize_ == 0;
    // A file empty at the opening may be one whose size says nothing, as
    // those of /proc are: read() alone tells what it holds.
    if (way == ReadingWay::mapped && knownSize_ > 0) window_ = MappedWindow::open(fd_.get());
    if (!window_) readIntoBuffer();
    // The list is read front to back: worth a larger read-ahead. Only advice,
    // refused by pipes and devices alike.
    ::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

void LineReader::close() {
    window_.reset();
    if (const int error = fd_.close()) throw fileError(name_, error);
}

void LineReader::closeQuietly() noexcept {
    window_.reset();
    fd_.close();
}

LinePiece LineReader::readPiece() {
    for (;;) {
        const std::optional<Split> split = nextPiece();
        if (!split) {
            if (refill()) continue;
            break;
        }
        // Whether a Ctrl-Z ends the file shows only once the piece is
        // settled, or once the file has no more. Reading on first, while the
        // piece is still unread, keeps its bytes where the view will point.
        if (!isSettled(split->contentLength + split->lineEndLength, available()) && refill()) continue;
        return take(*split);
    }
    // The data ends without a line end.
    if (available() == 0) {
        if (betweenLines_) throw FileError(name_, "read past the end of the file");
        // A line given in pieces ends with the file.
        return take({0, 0, true});
    }
    const std::size_t content = contentEndAtFileEnd({data_ + begin_, available()});
    return take({content, available() - content, true});
}

// The piece at the front of the buffer, if it is settled by what is there.
std::optional<LineReader::Split> LineReader::nextPiece() const {
    const char* data = data_ + begin_;
    const std::size_t searched = std::min(available(), searchWindow);
    const std::string_view window(data, searched);
    if (const std::size_t at = lineFeedFrom(window, 0); at != std::string_view::npos) {
        const std::size_t content = contentEndBefore(window, at);
        if (content <= pieceSize) return Split{content, at + 1 - content, true};
        return Split{pieceSize, 0, false};
    }
    if (available() >= searchWindow) return Split{pieceSize, 0, false};
    return std::nullopt;
}

// Fewer than two bytes after a line only once the file has no more: a
// Ctrl-Z left alone at the end then goes with the line, so that the last
// line leaves the reader at its end.
LinePiece LineReader::take(Split split) {
    const std::string_view text(data_ + begin_, split.contentLength);
    skip(split.contentLength + split.lineEndLength);
    if (split.endsLine && isFinalMarker({data_ + begin_, available()})) skip(1);
    betweenLines_ = split.endsLine;
    return {text, split.endsLine};
}

void LineReader::skip(std::size_t count) {
    begin_ += count;
    consumed_ += static_cast<std::int64_t>(count);
}

bool LineReader::readMore() { return refill(); }

bool LineReader::atEnd() { return available() == 0 && !refill(); }

bool LineReader::refill() {
    if (available() >= bufferSize) throw FileError(name_, "the read buffer is full");
    return window_ ? mapFurther() : readFurther();
}

// The new window starts at the page of the first unread byte and reaches to
// the end of the next whole mapWindow, or of the file.
bool LineReader::mapFurther() {
    knownSize_ = fileSize(fd_.get(), name_);
    const std::int64_t viewEnd = consumed_ + static_cast<std::int64_t>(available());
    const std::int64_t end = std::min(knownSize_, (consumed_ + mapWindow - 1) / mapWindow * mapWindow + mapWindow);
    if (end <= viewEnd) return false;
    const auto page = static_cast<std::int64_t>(MappedWindow::pageSize());
    const std::int64_t start = consumed_ / page * page;
    if (const int error = window_->map(start, static_cast<std::size_t>(end - start))) {
        if (error == ENOMEM) throw std::bad_alloc();
        // A file system that does not map the file says so at the first
        // map; nothing has been read yet, so read() can start at the front.
        if (consumed_ == 0 && available() == 0) {
            readIntoBuffer();
            return readFurther();
        }
        throw fileError(name_, error);
    }
    readAhead(end);
    data_ = window_->data();
    begin_ = static_cast<std::size_t>(consumed_ - start);
    end_ = static_cast<std::size_t>(end - start);
    return true;
}

void LineReader::readAhead(std::int64_t windowEnd) {
    // One byte of the last window wanted, read only if it is in the page
    // cache: when it is, so are those before it, or they are on their way.
    const std::int64_t lastWanted = windowEnd + (readAheadWindows - 1) * mapWindow;
    if (lastWanted >= knownSize_) return;
    char byte;
    iovec one{&byte, 1};
    if (::preadv2(fd_.get(), &one, 1, lastWanted, RWF_NOWAIT) == 1) return;
    ::posix_fadvise(fd_.get(), windowEnd, readAheadWindows * mapWindow, POSIX_FADV_WILLNEED);
}

void LineReader::readIntoBuffer() {
    window_.reset();
    buffer_.reset(new char[bufferSize]);
    data_ = buffer_.get();
}

bool LineReader::readFurther() {
    const std::size_t unread = available();
    std::memmove(buffer_.get(), buffer_.get() + begin_, unread);
    begin_ = 0;
    end_ = unread;
    const std::size_t got = readSome(fd_.get(), buffer_.get() + end_, bufferSize - end_, name_);
    end_ += got;
    knownSize_ = fileSize(fd_.get(), name_);
    if (knownSize_ > 0) sizeTellsNothing_ = false;
    if (got == 0) bytesBeforeEnd_ = consumed_ + static_cast<std::int64_t>(end_);
    return got > 0;
}

// A map shows the file as it is now: bytes cut from it read as zeros, the
// window's own past the end of the page the file now ends in, which marks
// the window, and the kernel's within that page, which only the file's size
// tells. A page the disk fails to give reads as zeros too and marks the
// window. Bytes none of which was 0 are the file's unless the window is
// marked.
void LineReader::confirmRead(std::size_t lookedAhead, bool zeroByte) {
    if (!window_) return;
    bool lost = window_->cutShort();
    if (!lost && zeroByte) {
        knownSize_ = fileSize(fd_.get(), name_);
        lost = knownSize_ < consumed_ + static_cast<std::int64_t>(lookedAhead);
    }
    if (lost) throw FileError(name_, "bytes looked at are gone from the file (cut short, or not readable)");
}

void LineReader::copyBytes(std::int64_t start, std::int64_t count,
                           const std::function<void(std::string_view)>& take) const {
    const std::unique_ptr<char[]> chunk(new char[copyChunk]);
    while (count > 0) {
        throwIfInterrupted();
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(count, copyChunk));
        const ssize_t got = ::pread(fd_.get(), chunk.get(), wanted, start);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw fileError(name_, errno);
        if (got == 0) throw FileError(name_, "the file is shorter than the line it held");
        take({chunk.get(), static_cast<std::size_t>(got)});
        start += got;
        count -= got;
    }
}

// The search asks for the length once per line, so it must not cost a system
// call each time. The size is taken afresh when the file is opened or
// rewound, whenever the buffer is refilled, and when the reader has consumed
// all it last knew of, so that a file growing behind the reader is seen.
std::int64_t LineReader::length() {
    if (consumed_ >= knownSize_) knownSize_ = fileSize(fd_.get(), name_);
    if (knownSize_ > 0) sizeTellsNothing_ = false;
    return sizeTellsNothing_ ? bytesBeforeEnd_ : knownSize_;
}

void LineReader::rewind() {
    if (window_) {
        window_->reset();
        data_ = "";
    } else if (::lseek(fd_.get(), 0, SEEK_SET) != 0) {
        throw fileError(name_, errno);
    }
    begin_ = 0;
    end_ = 0;
    consumed_ = 0;
    betweenLines_ = true;
    knownSize_ = fileSize(fd_.get(), name_);
    bytesBeforeEnd_ = 0;
}

}  // namespace kelpin
