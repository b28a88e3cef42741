#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelpin {

// Whether every line of a text is shorter than a length of 1 to 16, watched
// by a scan that reads the text anyway (the matcher), so that the
// line-length scan need not go through a view of short lines (names of 12
// characters) a second time only to find none longer. The text begins at a
// line start; a line's content ends at an LF or at the CR of a CR LF, and
// what is watched is the runs of bytes between those ends.
class ShortLineWatch {
public:
    static constexpr std::size_t blockSize = 64;
    static constexpr std::size_t longestWatched = 16;

    // Kept by a scan's loop in registers while it watches.
    struct Cursor {
        // Each widens a block's line ends to cover the bytes before them,
        // together as far as the length: 1, 2, 4, then the rest.
        unsigned widen1, widen2, widen3, widen4;
        // The bits from which a run of the length lies in a block whole.
        std::uint64_t fitting;
        // Where such a run began, in any block so far.
        std::uint64_t runsInBlocks;
        std::size_t sinceLineEnd;
        // The longest run across the blocks' boundaries.
        std::size_t longestAcross;
        // Counted by whoever watches, not block by block.
        std::size_t watched;

        // The next block, bit i of lineEnds set where its byte i ends a
        // line's content.
        void watch(std::uint64_t lineEnds) {
            std::uint64_t covered = lineEnds;
            covered |= covered >> widen1;
            covered |= covered >> widen2;
            covered |= covered >> widen3;
            covered |= covered >> widen4;
            runsInBlocks |= ~covered & fitting;
            longestAcross =
                std::max(longestAcross, sinceLineEnd + static_cast<std::size_t>(std::countr_zero(lineEnds)));
            sinceLineEnd = static_cast<std::size_t>(std::countl_zero(lineEnds));
        }
    };

    // Starts over, for lines shorter than `length` (1 to longestWatched).
    void start(std::size_t length);
    Cursor cursor() const { return cursor_; }
    // Takes up where a cursor got to.
    void moveTo(Cursor cursor) { cursor_ = cursor; }
    // Watches the bytes that follow what is watched: whole blocks, and where
    // the text ends, a last short one (after which no more can be watched).
    // lineFeedAfter: whether an LF follows them, which makes a CR at their
    // end a line end.
    void watchNext(std::string_view bytes, bool lineFeedAfter);

    std::size_t length() const { return length_; }
    std::size_t watchedBytes() const { return cursor_.watched; }
    // Whether no line of what is watched is as long as the length. A
    // partial line at the end may make this false, never true.
    bool allShorter() const { return cursor_.runsInBlocks == 0 && cursor_.longestAcross < length_; }

private:
    Cursor cursor_{};
    std::size_t length_ = 0;
};

}  // namespace kelpin
