#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen_model.h"

struct XXH3_state_s;

namespace kelpin {

// A fast streaming digest (XXH3, 64 bits) of bytes that come in pieces.
class LineDigest {
public:
    LineDigest();
    void add(std::string_view piece);
    std::uint64_t value() const;

private:
    struct Free {
        void operator()(XXH3_state_s* state) const;
    };
    std::unique_ptr<XXH3_state_s, Free> state_;
};

// A line as the program keeps it. A short line is held whole. Of a long one
// only what the screen can show is held: its first row and its last
// screenful, cut to a text that draws on the screen exactly as the whole line
// would, also with more text written after it. The rest stays in the file,
// from where writing the line copies it.
struct HeldLine {
    std::string text;
    std::int64_t start = 0;   // 0-based offset of the line's first byte in its file
    std::int64_t length = 0;  // of the whole line, without its line end
    // Of a line not held whole: the digest of all its bytes as they were
    // read, so that copying it from the file can tell a line changed since.
    std::uint64_t digest = 0;
    bool isWhole() const { return static_cast<std::int64_t>(text.size()) == length; }
};

// Builds a HeldLine from a line's bytes that come in pieces.
class HeldLineBuilder {
public:
    // The longest line held whole.
    static constexpr std::size_t longestWhole = screenColumns + (screenRows + 2) * screenColumns - 1;

    void start(std::int64_t offset);
    void add(std::string_view piece);
    // The line so far, shortened to its stand-in when long.
    HeldLine finish() const;

private:
    std::string head_;  // the first row's bytes
    std::string tail_;  // the last bytes seen, at least longestWhole - head length of them
    std::int64_t start_ = 0;
    std::int64_t length_ = 0;
    // Taken once the line is too long to be held whole, from its first byte.
    std::optional<LineDigest> digest_;
};

// A line whose bytes are all in view, held as the builder holds it.
HeldLine heldLineOf(std::string_view line, std::int64_t start);

// The text that stands for a line held in view on the screen: the line itself
// when short, else its stand-in.
std::string shownText(std::string_view line);

}  // namespace kelpin
