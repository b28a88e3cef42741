/*
 * Puts one handle type in front of file reading, file appending and print jobs: the open functions
 * at the end choose an implementation, and the methods forward to it after checking that the
 * handle is open. Lines travel between handles as HeldLine values. One that is whole is written
 * from memory, while for a longer one the writing handle pulls the remaining bytes from the source
 * handle through a LineBytes adapter. The source must therefore stay open and unchanged until that
 * write returns.
 */
#include "files/text_file.h"

#include <cerrno>

#include <unistd.h>

#include "console/terminal_signals.h"
#include "files/file_appender.h"
#include "files/file_error.h"
#include "files/line_reader.h"
#include "files/path_resolver.h"
#include "files/posix_io.h"
#include "files/printer_pipe.h"
#include "files/text_file_impl.h"

namespace kelpin {

namespace {

// Turns use of a default-constructed, closed or moved-from handle into a FileError instead of a
// null dereference. The error's name is empty because the name is held by the implementation.
TextFile::Impl& openHandle(const std::unique_ptr<TextFile::Impl>& impl) {
    if (!impl) throw FileError("", "no file is open on this handle");
    return *impl;
}

}  // namespace

TextFile::TextFile() = default;
TextFile::TextFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Destroying the Impl releases it quietly.
TextFile::~TextFile() = default;
TextFile::TextFile(TextFile&&) noexcept = default;
TextFile& TextFile::operator=(TextFile&&) noexcept = default;

bool TextFile::isOpen() const { return impl_ != nullptr; }

const std::string& TextFile::name() const { return openHandle(impl_).name(); }

void TextFile::close() {
    // Taken out first, so the handle counts as released even when closing fails.
    const std::unique_ptr<Impl> impl = std::move(impl_);
    // A second close() finds no implementation here and throws, whereas closeQuietly() may be
    // repeated.
    openHandle(impl).close();
}

void TextFile::closeQuietly() noexcept {
    if (impl_) impl_->closeQuietly();
    impl_.reset();
}

HeldLine TextFile::readLine() {
    Impl& impl = openHandle(impl_);
    HeldLineBuilder line;
    // position() counts from 1 and a held line's start from 0, as copyBytes expects: a line at the
    // top of the file has position 1 and start 0.
    line.start(impl.position() - 1);
    bool zeroByte = false;
    for (;;) {
        // A huge line takes seconds to read: a signal ends the run between two pieces.
        throwIfInterrupted();
        const LinePiece piece = impl.readPiece();
        line.add(piece.text);
        // Stays set once a piece has held a zero byte, so the check at the line's end covers the
        // whole line and not just its last piece.
        zeroByte = zeroByte || piece.text.find('\0') != std::string_view::npos;
        if (piece.endsLine) {
            // Comes before finish(), so a line whose bytes cannot be vouched for is never
            // returned. The 0 leaves out what is buffered beyond this line.
            impl.confirmRead(0, zeroByte);
            return line.finish();
        }
    }
}

LinePiece TextFile::readPiece() { return openHandle(impl_).readPiece(); }
std::string_view TextFile::bufferedAhead() const { return openHandle(impl_).bufferedAhead(); }
void TextFile::skip(std::size_t count) { openHandle(impl_).skip(count); }
bool TextFile::readMore() { return openHandle(impl_).readMore(); }
void TextFile::copyBytes(std::int64_t start, std::int64_t count,
                         const std::function<void(std::string_view)>& take) const {
    openHandle(impl_).copyBytes(start, count, take);
}
std::string TextFile::bytesBetween(std::int64_t start, std::int64_t end) const {
    std::string bytes;
    // Needs end >= start, since a negative difference would become a huge unsigned size. From 10
    // to 25 gives the 15 bytes at offsets 10 to 24.
    bytes.reserve(static_cast<std::size_t>(end - start));
    copyBytes(start, end - start, [&](std::string_view piece) { bytes.append(piece); });
    return bytes;
}
ReadRange TextFile::byteRanges() const {
    // Captures this handle by address, so the result may be called only while the handle exists,
    // is open and has not been moved from.
    return [this](std::int64_t from, std::int64_t to) { return bytesBetween(from, to); };
}
bool TextFile::atEnd() { return openHandle(impl_).atEnd(); }
void TextFile::confirmRead() {
    Impl& impl = openHandle(impl_);
    impl.confirmRead(impl.bufferedAhead().size(), true);
}
std::int64_t TextFile::position() const { return openHandle(impl_).position(); }
std::int64_t TextFile::length() { return openHandle(impl_).length(); }
void TextFile::rewind() { openHandle(impl_).rewind(); }
void TextFile::writeLine(std::string_view text) { openHandle(impl_).writeLine(text); }
void TextFile::emptyTo(std::string_view headerLine) { openHandle(impl_).emptyTo(headerLine); }

namespace {

// A line held in part: its bytes come from the file it was read from, and
// must be those read then. A file changed since throws once the last piece
// is given, and the appender cuts back what the pieces added.
class CopiedLineBytes final : public LineBytes {
public:
    CopiedLineBytes(const HeldLine& line, const TextFile& source) : line_(line), source_(source) {}
    void forEachPiece(const std::function<void(std::string_view)>& take) const override {
        LineDigest copied;
        source_.copyBytes(line_.start, line_.length, [&](std::string_view piece) {
            copied.add(piece);
            take(piece);
        });
        // The digest is known only after the last piece, so take has by then received bytes that
        // may prove wrong. The receiver must be able to undo them when this throws.
        if (copied.value() != line_.digest) throw FileError(source_.name(), "has changed since the line was read");
    }

private:
    const HeldLine& line_;
    const TextFile& source_;
};

}  // namespace

void TextFile::writeLine(const HeldLine& line, const TextFile& source) {
    if (line.isWhole()) {
        writeLine(line.text);
    } else {
        openHandle(impl_).writeLine(CopiedLineBytes(line, source));
    }
}

namespace {

// Lines read from source, each with its CR LF: what a line held whole has
// is given as it is, the rest is copied from source.
class HeldLinesBytes final : public LineBytes {
public:
    HeldLinesBytes(std::span<const HeldLine> lines, const TextFile& source) : lines_(lines), source_(source) {}
    void forEachPiece(const std::function<void(std::string_view)>& take) const override {
        for (const HeldLine& line : lines_) {
            if (line.isWhole()) {
                take(line.text);
            } else {
                CopiedLineBytes(line, source_).forEachPiece(take);
            }
            // Follows the last line too: "a" and "b" become "a\r\nb\r\n". CopiedLineBytes gives no
            // line end of its own, so none is doubled.
            take("\r\n");
        }
    }

private:
    std::span<const HeldLine> lines_;
    const TextFile& source_;
};

}  // namespace

void TextFile::writeLinesUnder(std::string_view heading, std::span<const HeldLine> lines, const TextFile& source) {
    // The adapter is a temporary that refers to the caller's lines and source, so it must be used
    // up before this call returns.
    openHandle(impl_).writeLinesUnder(heading, HeldLinesBytes(lines, source));
}

TextFile openForReading(const std::string& name, ReadingWay way) {
    if (name == printerDevice) throw FileError(name, "the printer cannot be read");
    UniqueFd fd = openRegularFileForReading(resolvePath(name), name);
    return TextFile(std::make_unique<LineReader>(std::move(fd), name, way));
}

TextFile openForReading(UniqueFd file, const std::string& name) {
    return TextFile(std::make_unique<LineReader>(std::move(file), name, ReadingWay::mapped));
}

TextFile openForReading(const AppendPlace& place) {
    if (!place.inUserData()) return openForReading(place.name);
    // Has to stay open until the leaf is opened relative to it; the file's own descriptor then no
    // longer depends on it.
    const UniqueFd folder = openUserDataFolder(place);
    return openForReading(openRegularFileForReading(folder.get(), place.leaf, place.name), place.name);
}

TextFile openForAppending(const AppendPlace& place, std::string_view headerLine, EndNotes* notes) {
    if (place.name == printerDevice) throw FileError(place.name, "the printer takes print jobs, not appends");
    return TextFile(std::make_unique<FileAppender>(place, std::string(headerLine), notes));
}

TextFile openPrinter(const std::string& jobTitle, std::chrono::milliseconds stallLimit) {
    return TextFile(std::make_unique<PrinterPipe>(std::string(printerDevice), jobTitle, stallLimit));
}

}  // namespace kelpin
