// The line reader against the bytes it reads: every byte comes back exactly
// once, as line content or as a line end, and position(), length() and atEnd()
// agree with what has been read at every step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "fuzz_check.h"
#include "platform/file_error.h"
#include "platform/line_reader.h"
#include "platform/text_file.h"
#include "support/file_bytes.h"

namespace {

using kelpin::TextFile;
using kelpin::fuzz::check;

constexpr std::size_t piece = TextFile::maxLineLength;
// Past one refill of the reader's buffer and a piece beyond it; more costs
// time without reaching other cases.
constexpr std::size_t maxFileSize = kelpin::LineReader::bufferSize + 2 * piece;

std::string workDirectory;
std::string listPath;

void removeWorkDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(workDirectory, ignored);
}

// The first byte chooses how the rest becomes the file: odd means as it is;
// even means runs of (byte, count low, count high), so that a short input can
// make lines around the piece length and the buffer's size. A run of CR or LF
// stays shorter than 4, so that a file holds no more lines than the input has
// bytes and each run stays quick.
std::string fileFrom(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    const auto* rest = reinterpret_cast<const char*>(data + 1);
    if (data[0] % 2 == 1) return std::string(rest, size - 1);
    std::string bytes;
    for (std::size_t at = 1; at + 2 < size && bytes.size() < maxFileSize; at += 3) {
        const char byte = static_cast<char>(data[at]);
        std::size_t count = data[at + 1] | std::size_t{data[at + 2]} << 8;
        if (byte == '\n' || byte == '\r') count %= 4;
        bytes.append(std::min(count, maxFileSize - bytes.size()), byte);
    }
    return bytes;
}

// What may follow a line's content: LF, CR LF or nothing, then the final
// Ctrl-Z when it is the file's last byte.
bool isLineEnd(std::string_view end, bool atFileEnd) {
    if (atFileEnd && !end.empty() && end.back() == '\x1A') end.remove_suffix(1);
    return end.empty() || end == "\n" || end == "\r\n";
}

void checkOneLine(std::string_view bytes, std::size_t at, const std::string& line, std::size_t next) {
    check(next > at, "every line read moves on");
    check(line.size() <= piece, "no line is longer than a piece");
    check(line.find('\n') == std::string::npos, "a line holds no LF");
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

void checkReading(std::string_view bytes) {
    TextFile file = kelpin::openForReading(listPath);
    const auto size = static_cast<std::int64_t>(bytes.size());
    check(file.length() == size, "length() is the file's size");

    std::string firstLine;
    std::size_t at = 0;
    for (bool first = true;; first = false) {
        check(file.position() == static_cast<std::int64_t>(at) + 1, "position() is one past what was read");
        check(file.atEnd() == (file.position() == size + 1), "atEnd() exactly when position() is length() + 1");
        if (file.atEnd()) break;
        std::string line = file.readLine();
        const auto next = static_cast<std::size_t>(file.position() - 1);
        checkOneLine(bytes, at, line, next);
        if (first) firstLine = std::move(line);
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

    file.rewind();
    check(file.position() == 1, "rewind() goes back to byte 1");
    if (!bytes.empty()) check(file.readLine() == firstLine, "after rewind() the first line comes again");
    file.close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelpin-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) kelpin::fuzz::fail("cannot make a work directory");
    workDirectory = pattern;
    listPath = workDirectory + "/LIST.TXT";
    std::atexit(removeWorkDirectory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = fileFrom(data, size);
    kelpin::test::writeBytes(listPath, bytes);
    checkReading(bytes);
    return 0;
}
