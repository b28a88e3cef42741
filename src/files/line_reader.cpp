#include "files/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <unistd.h>

namespace kelpin {

namespace {

constexpr char lineFeed = '\n';
constexpr char carriageReturn = '\r';
constexpr char eofMarker = '\x1A';
constexpr std::size_t piece = TextFile::maxLineLength;
// A full piece and the CR LF that may end it.
constexpr std::size_t searchWindow = piece + 2;
static_assert(LineReader::bufferSize > searchWindow);

}  // namespace

LineReader::LineReader(UniqueFd fd, std::string name)
    : Impl(std::move(name)), fd_(std::move(fd)), buffer_(new char[bufferSize]) {
    knownSize_ = fileSize(fd_.get(), name_);
}

void LineReader::close() {
    if (const int error = fd_.close()) throw fileError(name_, error);
}

void LineReader::closeQuietly() noexcept { fd_.close(); }

std::string LineReader::readLine() { return std::string(readLineView()); }

std::string_view LineReader::readLineView() {
    for (;;) {
        const std::optional<Split> split = nextLine();
        if (!split) {
            if (refill()) continue;
            break;
        }
        // Whether a Ctrl-Z ends the file shows only with two bytes in view
        // after the line, or once the file has no more. Reading on first,
        // while the line is still unread, keeps its bytes where the view
        // will point.
        if (split->contentLength + split->lineEndLength + 2 > available() && refill()) continue;
        return takeLine(*split);
    }
    // The data ends without a line end.
    if (available() == 0) throw FileError(name_ + ": read past the end of the file");
    if (available() > piece) return takeLine({piece, 0});
    const std::size_t marker = buffer_[end_ - 1] == eofMarker ? 1 : 0;
    return takeLine({available() - marker, marker});
}

// The line at the front of the buffer, if its end is in the buffer.
std::optional<LineReader::Split> LineReader::nextLine() const {
    const char* data = buffer_.get() + begin_;
    const std::size_t searched = std::min(available(), searchWindow);
    if (const void* found = std::memchr(data, lineFeed, searched)) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        const std::size_t content = at > 0 && data[at - 1] == carriageReturn ? at - 1 : at;
        if (content <= piece) return Split{content, at + 1 - content};
        return Split{piece, 0};
    }
    if (available() >= searchWindow) return Split{piece, 0};
    return std::nullopt;
}

// Fewer than two bytes after the line only once the file has no more: a
// Ctrl-Z left alone at the end then goes with the line, so that the last
// line leaves the reader at its end.
std::string_view LineReader::takeLine(Split split) {
    const std::string_view line(buffer_.get() + begin_, split.contentLength);
    const std::size_t taken = split.contentLength + split.lineEndLength;
    begin_ += taken;
    consumed_ += static_cast<std::int64_t>(taken);
    if (available() == 1 && buffer_[begin_] == eofMarker) {
        ++begin_;
        ++consumed_;
    }
    return line;
}

bool LineReader::atEnd() { return available() == 0 && !refill(); }

bool LineReader::refill() {
    const std::size_t unread = available();
    std::memmove(buffer_.get(), buffer_.get() + begin_, unread);
    begin_ = 0;
    end_ = unread;
    const std::size_t got = readSome(fd_.get(), buffer_.get() + end_, bufferSize - end_, name_);
    end_ += got;
    knownSize_ = fileSize(fd_.get(), name_);
    return got > 0;
}

// The search asks for the length once per line, so it must not cost a system
// call each time. The size is taken afresh when the file is opened or
// rewound, whenever the buffer is refilled, and when the reader has consumed
// all it last knew of, so that a file growing behind the reader is seen.
std::int64_t LineReader::length() {
    if (consumed_ >= knownSize_) knownSize_ = fileSize(fd_.get(), name_);
    return knownSize_;
}

void LineReader::rewind() {
    if (::lseek(fd_.get(), 0, SEEK_SET) != 0) throw fileError(name_, errno);
    begin_ = 0;
    end_ = 0;
    consumed_ = 0;
    knownSize_ = fileSize(fd_.get(), name_);
}

}  // namespace kelpin
