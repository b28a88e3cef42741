#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace kelpin {

// What makes a line of a file list. An LF ends a line, and so does a CR LF,
// whose CR is then no part of the line; a CR alone is data. A Ctrl-Z that is
// the file's last byte goes with the line before it, not as a line of its
// own nor as part of its text. So what a line end is shows only with what
// follows it: a line is settled once two more bytes follow its LF (or the
// file ends there), since a single Ctrl-Z after it may still be the last
// byte. Every reader of lines takes these rules from here.
inline constexpr char lineFeed = '\n';
inline constexpr char carriageReturn = '\r';
inline constexpr char eofMarker = '\x1A';
inline constexpr std::size_t settlingBytes = 2;

// Whether a line whose line end ends just before afterLineEnd is settled by the
// `available` bytes in view.
constexpr bool isSettled(std::size_t afterLineEnd, std::size_t available) {
    return afterLineEnd + settlingBytes <= available;
}

// Where the content of a line whose LF is at lineFeedAt ends.
inline std::size_t contentEndBefore(std::string_view bytes, std::size_t lineFeedAt) {
    return lineFeedAt > 0 && bytes[lineFeedAt - 1] == carriageReturn ? lineFeedAt - 1 : lineFeedAt;
}

// Where the content of the file's last line ends when the bytes run to the
// file's end without a line end.
inline std::size_t contentEndAtFileEnd(std::string_view bytes) {
    return bytes.size() - (!bytes.empty() && bytes.back() == eofMarker ? 1 : 0);
}

// Whether the bytes after a line end, which run to the file's end, are only
// the Ctrl-Z that goes with that line.
inline bool isFinalMarker(std::string_view rest) { return rest.size() == 1 && rest[0] == eofMarker; }

// The index after a line whose content ends at contentEnd: past its line
// end, and past a final Ctrl-Z that goes with it.
inline std::size_t afterLine(std::string_view bytes, std::size_t contentEnd, bool atFileEnd) {
    std::size_t after = contentEnd;
    if (after < bytes.size() && bytes[after] == carriageReturn) ++after;
    if (after < bytes.size() && bytes[after] == lineFeed) ++after;
    if (atFileEnd && isFinalMarker(bytes.substr(after))) ++after;
    return after;
}

// Whether the byte at `at` belongs to a line end (an LF, the CR of a CR LF,
// a final Ctrl-Z) rather than to a line's content. The byte after it must be
// in view unless the bytes run to the file's end.
inline bool isLineEndByte(std::string_view bytes, std::size_t at, bool atFileEnd) {
    const char byte = bytes[at];
    if (byte == lineFeed) return true;
    if (byte == carriageReturn) return at + 1 < bytes.size() && bytes[at + 1] == lineFeed;
    return byte == eofMarker && atFileEnd && at + 1 == bytes.size();
}

// The first LF from `from` on, or npos.
inline std::size_t lineFeedFrom(std::string_view bytes, std::size_t from) {
    const void* found = std::memchr(bytes.data() + from, lineFeed, bytes.size() - from);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : std::string_view::npos;
}

// The last LF before `end`, or npos.
inline std::size_t lastLineFeedBefore(std::string_view bytes, std::size_t end) {
    const void* found = ::memrchr(bytes.data(), lineFeed, end);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : std::string_view::npos;
}

// Where the line that holds the byte at `at` starts (for `at` past a line's
// LF, the line after it).
inline std::size_t lineStartOf(std::string_view bytes, std::size_t at) {
    const std::size_t before = lastLineFeedBefore(bytes, at);
    return before == std::string_view::npos ? 0 : before + 1;
}

// Where the lines that what follows them settles end: after the last LF
// that settlingBytes follow; 0 for none.
inline std::size_t settledLinesEnd(std::string_view bytes) {
    return lineStartOf(bytes, bytes.size() >= settlingBytes ? bytes.size() - settlingBytes : 0);
}

}  // namespace kelpin
