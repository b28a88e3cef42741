// The line reader against the bytes it reads: every byte comes back exactly
// once, as line content or as a line end, and position(), length() and atEnd()
// agree with what has been read at every step.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "file_from_input.h"
#include "files/file_error.h"
#include "files/text_file.h"
#include "fuzz_check.h"

namespace {

using kelpin::TextFile;
using kelpin::fuzz::check;

constexpr std::size_t piece = TextFile::maxLineLength;

// What may follow a line's content: LF, CR LF or nothing, then the final
// Ctrl-Z when it is the file's last byte.
bool isLineEnd(std::string_view end, bool atFileEnd) {
    if (atFileEnd && !end.empty() && end.back() == '\x1A') end.remove_suffix(1);
    return end.empty() || end == "\n" || end == "\r\n";
}

void checkOneLine(std::string_view bytes, std::size_t at, std::string_view line, std::size_t next) {
    check(next > at, "every line read moves on");
    check(line.size() <= piece, "no line is longer than a piece");
    check(line.find('\n') == std::string_view::npos, "a line holds no LF");
    check(bytes.substr(at, line.size()) == line, "a line is the bytes where it starts");
    check(next >= at + line.size(), "position covers the line's content");

    const std::size_t endStart = at + line.size();
    const std::string_view end = bytes.substr(endStart, next - endStart);
    const bool atFileEnd = next == bytes.size();
    check(isLineEnd(end, atFileEnd), "what follows the content is a line end");
    if (end.empty() && !atFileEnd) {
        check(line.size() == piece, "only a full piece ends without a line end");
        const std::string_view after = bytes.substr(next);
        check(after.front() != '\n' && !after.starts_with("\r\n"),
              "a line end right after a full piece goes with that piece");
    }
    if (end.starts_with("\n")) check(!line.ends_with('\r'), "CR LF is one line end, never CR as data");
    if (atFileEnd && bytes.ends_with('\x1A')) check(end.ends_with('\x1A'), "a final Ctrl-Z is no data");
}

void checkReading(const std::string& path, std::string_view bytes) {
    TextFile file = kelpin::openForReading(path);
    const auto size = static_cast<std::int64_t>(bytes.size());
    check(file.length() == size, "length() is the file's size");

    std::string firstLine;
    std::size_t at = 0;
    for (bool first = true;; first = false) {
        check(file.position() == static_cast<std::int64_t>(at) + 1, "position() is one past what was read");
        check(file.atEnd() == (file.position() == size + 1), "atEnd() exactly when position() is length() + 1");
        if (file.atEnd()) break;
        const std::string_view line = file.readLineView();
        const auto next = static_cast<std::size_t>(file.position() - 1);
        checkOneLine(bytes, at, line, next);
        // What the reader holds past the line is the file's next bytes, and
        // looking at it leaves the line's view as it was.
        const std::string_view ahead = file.bufferedAhead();
        check(bytes.substr(next, ahead.size()) == ahead, "bufferedAhead() is the bytes after the position");
        check(bytes.substr(at, line.size()) == line, "a line's view holds after bufferedAhead()");
        if (first) firstLine = line;
        at = next;
    }
    check(at == bytes.size(), "every byte is read");

    bool threw = false;
    try {
        file.readLine();
    } catch (const kelpin::FileError&) {
        threw = true;
    }
    check(threw, "reading past the end throws");
    check(file.bufferedAhead().empty(), "nothing is held past the end");

    file.rewind();
    check(file.position() == 1, "rewind() goes back to byte 1");
    if (!bytes.empty()) check(file.readLine() == firstLine, "after rewind() the first line comes again");
    file.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = kelpin::fuzz::fileFromInput(data, size);
    checkReading(kelpin::fuzz::writeFuzzFile(bytes), bytes);
    return 0;
}
