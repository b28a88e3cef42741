// The line reader against the bytes it reads: every byte comes back exactly
// once, as a piece of a line's content or as a line end, and position(),
// length() and atEnd() agree with what has been read at every step.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "file_from_input.h"
#include "files/file_error.h"
#include "files/line_reader.h"
#include "files/text_file.h"
#include "fuzz_check.h"

namespace {

using kelpin::LinePiece;
using kelpin::TextFile;
using kelpin::fuzz::check;

// What may follow a line's content: LF, CR LF or nothing, then the final
// Ctrl-Z when it is the file's last byte.
bool isLineEnd(std::string_view end, bool atFileEnd) {
    // The Ctrl-Z goes first, so CR LF Ctrl-Z at the file's end is judged as CR LF and a lone
    // Ctrl-Z as nothing. Anywhere else a Ctrl-Z stays in `end` and fails the test, as does a CR
    // without its LF.
    if (atFileEnd && !end.empty() && end.back() == '\x1A') end.remove_suffix(1);
    return end.empty() || end == "\n" || end == "\r\n";
}

// `at` and `next` are offsets from 0 of the piece's first byte and of the first byte not yet read.
// The bytes between them split into the piece's text and whatever the reader consumed after it.
void checkPiece(std::string_view bytes, std::size_t at, const LinePiece& piece, std::size_t next) {
    check(piece.text.size() <= kelpin::LineReader::pieceSize + 1, "no piece is longer than the buffer holds");
    check(piece.text.find('\n') == std::string_view::npos, "a piece holds no LF");
    check(bytes.substr(at, piece.text.size()) == piece.text, "a piece is the bytes where it starts");
    // Must hold before the subtraction below, which would wrap around if `next` lay inside the
    // piece.
    check(next >= at + piece.text.size(), "position covers the piece");

    const std::size_t endStart = at + piece.text.size();
    const std::string_view end = bytes.substr(endStart, next - endStart);
    const bool atFileEnd = next == bytes.size();
    if (!piece.endsLine) {
        check(end.empty(), "a piece that does not end its line is followed by the next piece");
        const std::string_view after = bytes.substr(next);
        check(!after.empty(), "a line that goes on has bytes after its piece");
        // Otherwise the line's end would come later with an empty piece. A CR without an LF after
        // it is data and may follow.
        check(after.front() != '\n' && !after.starts_with("\r\n"), "a line end right after a piece ends that line");
        return;
    }
    check(isLineEnd(end, atFileEnd), "what follows a line's last piece is a line end");
    // For "ab" CR LF the piece has to be "ab" and the end CR LF; "ab" CR followed by LF alone
    // would pass the test above but fails here.
    if (end.starts_with("\n")) check(!piece.text.ends_with('\r'), "CR LF is one line end, never CR as data");
    if (atFileEnd && bytes.ends_with('\x1A')) check(end.ends_with('\x1A'), "a final Ctrl-Z is no data");
}

// Walks the file piece by piece, with `at` as an independent count of the bytes consumed, then
// tries a read past the end and a fresh start after rewind().
void checkReading(const std::string& path, std::string_view bytes) {
    TextFile file = kelpin::openForReading(path);
    const auto size = static_cast<std::int64_t>(bytes.size());
    check(file.length() == size, "length() is the file's size");

    // -1 means that no line has ended yet, which keeps an empty first line, of length 0, apart
    // from that.
    std::int64_t firstLineLength = -1;
    std::size_t at = 0;
    std::size_t lineLength = 0;
    bool betweenLines = true;
    for (;;) {
        // Positions count from 1 and `at` from 0, so after 5 bytes position() is 6.
        check(file.position() == static_cast<std::int64_t>(at) + 1, "position() is one past what was read");
        if (betweenLines) {
            // Asked only between lines, since the loop may stop only there. For an empty file the
            // position is 1 and the size 0, so it stops before any read.
            check(file.atEnd() == (file.position() == size + 1), "atEnd() exactly when position() is length() + 1");
            if (file.atEnd()) break;
        }
        const LinePiece piece = file.readPiece();
        const auto next = static_cast<std::size_t>(file.position() - 1);
        checkPiece(bytes, at, piece, next);
        // What the reader holds past the piece is the file's next bytes, and
        // looking at it leaves the piece's view as it was.
        const std::string_view ahead = file.bufferedAhead();
        check(bytes.substr(next, ahead.size()) == ahead, "bufferedAhead() is the bytes after the position");
        check(bytes.substr(at, piece.text.size()) == piece.text, "a piece's view holds after bufferedAhead()");
        lineLength += piece.text.size();
        // Lengths of all pieces up to the first line end are summed, and the value is set once,
        // for the comparison after rewind().
        if (piece.endsLine && firstLineLength < 0) firstLineLength = static_cast<std::int64_t>(lineLength);
        if (piece.endsLine) lineLength = 0;
        betweenLines = piece.endsLine;
        at = next;
    }
    check(at == bytes.size(), "every byte is read");

    bool threw = false;
    try {
        file.readPiece();
    } catch (const kelpin::FileError&) {
        threw = true;
    }
    check(threw, "reading past the end throws");
    check(file.bufferedAhead().empty(), "nothing is held past the end");

    // Comes after the failed read on purpose of order: the reader has to start over even from
    // there.
    file.rewind();
    check(file.position() == 1, "rewind() goes back to byte 1");
    // An empty file has no line to read again.
    if (!bytes.empty()) {
        const kelpin::HeldLine first = file.readLine();
        check(first.start == 0 && first.length == firstLineLength, "after rewind() the first line comes again whole");
        check(first.isWhole() == (first.length <= static_cast<std::int64_t>(kelpin::HeldLineBuilder::longestWhole)),
              "a line is held whole exactly when it is short");
        // The first line starts at offset 0, so its text can be compared with the front of the
        // bytes; a line not held whole is checked by start and length alone.
        if (first.isWhole()) check(bytes.substr(0, first.text.size()) == first.text, "a short line is held as it is");
    }
    file.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = kelpin::fuzz::fileFromInput(data, size, kelpin::fuzz::maxFileSize);
    checkReading(kelpin::fuzz::writeFuzzFile(bytes), bytes);
    return 0;
}
