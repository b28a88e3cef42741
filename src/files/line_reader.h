#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/mapped_window.h"
#include "files/posix_io.h"
#include "files/text_file_impl.h"

namespace kelpin {

// Reads lines from a regular file, counting every byte so that position() is
// exact. The file is mapped a window at a time where the system maps it, and
// else read into a buffer.
//
// A line ends at LF or CR LF; a lone CR is data. A Ctrl-Z that is the last
// byte of the file marks its end and is consumed with the line before it. A
// line of any length is one line; one longer than a piece is read in pieces,
// and a line end right after a full piece ends it.
class LineReader final : public TextFile::Impl {
public:
    // What may stay unread when more is read; the buffer's size.
    static constexpr std::size_t bufferSize = 1024 * 1024;
    // The longest piece of a line that one read gives.
    static constexpr std::size_t pieceSize = bufferSize - 4;
    // A map reaches on to the next multiple of this: maps of 2 MiB at
    // 2 MiB offsets cost the kernel about half what maps of 1 MiB do.
    static constexpr std::int64_t mapWindow = 2 * 1024 * 1024;
    // How many windows past the one mapped are read ahead from a disk.
    static constexpr std::int64_t readAheadWindows = 4;

    LineReader(UniqueFd fd, std::string name, ReadingWay way);

    void close() override;
    void closeQuietly() noexcept override;

    LinePiece readPiece() override;
    std::string_view bufferedAhead() const override { return {data_ + begin_, available()}; }
    void skip(std::size_t count) override;
    bool readMore() override;
    void copyBytes(std::int64_t start, std::int64_t count,
                   const std::function<void(std::string_view)>& take) const override;
    // True when nothing follows what has been read.
    bool atEnd() override;
    std::int64_t position() const override { return consumed_ + 1; }
    std::int64_t length() override;
    void rewind() override;
    void confirmRead(std::size_t lookedAhead, bool zeroByte) override;

private:
    std::size_t available() const { return end_ - begin_; }
    // Keeps the unread bytes in view and brings more after them; false when
    // the file has nothing more to give.
    bool refill();
    bool mapFurther();
    // Asks the disk for the windows after the one ending at windowEnd, so
    // that they are read while it is gone through, unless they are cached.
    void readAhead(std::int64_t windowEnd);
    bool readFurther();
    // From now on reads go through the buffer, not a map.
    void readIntoBuffer();
    // A piece at the front of the buffer: its text, then its line end.
    struct Split {
        std::size_t contentLength;
        std::size_t lineEndLength;
        bool endsLine;
    };
    std::optional<Split> nextPiece() const;
    LinePiece take(Split split);

    UniqueFd fd_;
    // Where the file is mapped; else buffer_ holds what was read.
    std::unique_ptr<MappedWindow> window_;
    std::unique_ptr<char[]> buffer_;
    // The window or the buffer; never null, so that an empty view is a range.
    const char* data_ = "";
    std::size_t begin_ = 0;  // first unread byte in data_
    std::size_t end_ = 0;    // one past the last byte in view
    std::int64_t consumed_ = 0;
    // The size seen at the last fstat; see length().
    std::int64_t knownSize_ = 0;
    // Whether every fstat so far said 0, as for the files of /proc whatever
    // they hold; then only read() tells the length: the bytes it gave before
    // it last said end of file (0 until then).
    bool sizeTellsNothing_ = false;
    std::int64_t bytesBeforeEnd_ = 0;
    // Whether the last piece given ended its line.
    bool betweenLines_ = true;
};

}  // namespace kelpin
