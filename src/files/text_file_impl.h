#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "files/file_error.h"
#include "files/text_file.h"

namespace kelpin {

// What one kind of open handle does: a reading file, an appending file or the
// printer. An operation a kind does not support throws FileError. Destroying
// a handle releases it quietly, as closeQuietly() does.
struct TextFile::Impl {
    explicit Impl(std::string name) : name_(std::move(name)) {}
    virtual ~Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    const std::string& name() const { return name_; }
    virtual void close() = 0;
    virtual void closeQuietly() noexcept = 0;

    virtual LinePiece readPiece() { unsupported("read"); }
    virtual std::string_view bufferedAhead() const { unsupported("read"); }
    virtual void skip(std::size_t) { unsupported("read"); }
    virtual bool readMore() { unsupported("read"); }
    virtual void copyBytes(std::int64_t, std::int64_t, const std::function<void(std::string_view)>&) const {
        unsupported("read");
    }
    virtual bool atEnd() { unsupported("read"); }
    virtual std::int64_t position() const { unsupported("read"); }
    virtual std::int64_t length() { unsupported("measure"); }
    virtual void rewind() { unsupported("read"); }
    // See TextFile::confirmRead; lookedAhead counts the bytes after
    // position() that were looked at, and zeroByte tells whether any byte
    // looked at was 0.
    virtual void confirmRead(std::size_t /*lookedAhead*/, bool /*zeroByte*/) {}
    virtual void writeLine(std::string_view) { unsupported("write"); }
    virtual void writeLine(const LineBytes&) { unsupported("write"); }
    virtual void emptyTo(std::string_view) { unsupported("empty"); }
    // Lines that end in CR LF, after heading unless it is the file's last.
    virtual void writeLinesUnder(std::string_view /*heading*/, const LineBytes&) { unsupported("write"); }

protected:
    [[noreturn]] void unsupported(const char* operation) const {
        throw FileError(name_, std::string("cannot ") + operation + " through this handle");
    }

    // The name as the program gave it, for messages.
    const std::string name_;
};

// The text followed by the CR LF that ends every line written.
inline std::string withLineEnd(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text).append("\r\n");
    return line;
}

// A line held whole, as one piece.
class WholeLineBytes final : public LineBytes {
public:
    explicit WholeLineBytes(std::string_view text) : text_(text) {}
    void forEachPiece(const std::function<void(std::string_view)>& take) const override { take(text_); }

private:
    std::string_view text_;
};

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

}  // namespace kelpin
