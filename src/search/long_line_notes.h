#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kelpin {

// Where a text's lines of a 64-byte block or more end, noted a byte a block
// by a scan that reads the text anyway (the matcher), so that the
// line-length scan finds them in a 64th of the bytes: a block's note is the
// number of bytes before its first LF since the LF before (a CR of a CR LF
// among them: the line's length or one more), at most 255, or 0 for a block
// without an LF. A line of a block or more ends at the first LF of its
// block, so the blocks whose notes are short end none.
class LongLineNotes {
public:
    static constexpr std::size_t blockSize = 64;
    static constexpr std::size_t mostNoted = 255;

    // Where the next note goes, and the bytes since the last LF: kept by a
    // scan's loop in registers while it notes.
    struct Cursor {
        std::uint8_t* next;
        std::size_t sinceLineFeed;

        // The next block, bit i of lineFeeds set where its byte i is an LF.
        // Whether a CR comes before the LF is left to whoever reads the
        // note: looking in the matcher's loop cost it a sixth of its time.
        void note(std::uint64_t lineFeeds) {
            const auto first = static_cast<std::size_t>(std::countr_zero(lineFeeds));
            const std::size_t length = sinceLineFeed + first;
            *next++ = lineFeeds == 0 ? 0 : static_cast<std::uint8_t>(std::min(length, mostNoted));
            sinceLineFeed =
                lineFeeds == 0 ? sinceLineFeed + blockSize : static_cast<std::size_t>(std::countl_zero(lineFeeds));
        }
    };

    // Starts over for a text of `bytes` that begins at a line start.
    void start(std::size_t bytes);
    Cursor cursor() { return {notes_.data() + noted_, sinceLineFeed_}; }
    // Takes up where a cursor got to.
    void moveTo(Cursor cursor);
    // Notes the bytes that follow what is noted, and lie just after it in
    // memory: whole blocks, and where the text ends, a last short one (after
    // which no more can be noted).
    void noteNext(std::string_view bytes);

    std::size_t notedBytes() const { return noted_ * blockSize; }
    std::span<const std::uint8_t> notes() const { return {notes_.data(), noted_}; }

private:
    std::vector<std::uint8_t> notes_;
    std::size_t noted_ = 0;
    std::size_t sinceLineFeed_ = 0;
};

// The notes of a region's blocks from its start (some of them may reach
// past its end); empty where none were taken.
using NotedLineFeeds = std::span<const std::uint8_t>;

}  // namespace kelpin
