#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kelpin {

// Line ends where a line's content stops, in a block of `count` bytes: every
// LF, and every CR right before an LF (feedAbove: the byte above the block
// is an LF).
inline std::uint64_t endsOfLines(std::uint64_t lineFeeds, std::uint64_t returns, bool feedAbove, std::size_t count) {
    return lineFeeds | (returns & ((lineFeeds >> 1) | std::uint64_t{feedAbove} << (count - 1)));
}

// A byte for each 64-byte block of a text, taken by a scan that reads the
// text anyway (the matcher), so that the line-length scan answers "does this
// range hold a line of N or more, and where does the latest end?" from a
// 64th of the bytes. A line's content ends at an LF or at the CR of a CR LF.
//
// A block's entry: 0 for a block without an LF; else the length of the line
// whose LF is the block's first (at most 255), raised to 62 where a line of
// the summary's shortest length or more lies between two of the block's
// line ends. So no line whose LF lies in the block is longer than its entry
// (a line of 255 or more: than 255 or more), and a block whose entry is
// short of a length ends no line that long, for a length of the summary's
// shortest or more.
class LineEndSummary {
public:
    static constexpr std::size_t blockSize = 64;
    static constexpr std::size_t mostCounted = 255;
    // The longest line between two line ends of one block.
    static constexpr std::size_t longestInside = blockSize - 2;

    // Kept by a scan's loop in registers while it takes blocks.
    struct Taker {
        std::uint8_t* next;
        // Bytes since the last line end, a CR at the block's top among them.
        std::size_t sinceLineEnd;
        // Whether the block before ended in a CR.
        std::uint64_t returnAtTop;
        // Each widens a block's line ends to cover the bytes before them,
        // together as far as the shortest length less one.
        unsigned widen1, widen2, widen3, widen4, widen5, widen6;
        // All bits where the shortest length fits between two line ends of
        // a block, else none.
        std::uint64_t inside;

        // The next block: bit i of lineFeeds set where its byte i is an LF,
        // of returns where it is a CR.
        void take(std::uint64_t lineFeeds, std::uint64_t returns) {
            const std::uint64_t ends = endsOfLines(lineFeeds, returns, false, blockSize);
            const std::size_t first = sinceLineEnd + static_cast<std::size_t>(std::countr_zero(ends)) -
                                      static_cast<std::size_t>(returnAtTop & lineFeeds & 1);
            std::uint64_t covered = ends;
            covered |= covered >> widen1;
            covered |= covered >> widen2;
            covered |= covered >> widen3;
            covered |= covered >> widen4;
            covered |= covered >> widen5;
            covered |= covered >> widen6;
            // Above the lowest end and below the highest.
            const std::uint64_t between = ~(ends ^ (ends - 1)) & (std::bit_floor(ends) - 1);
            const std::size_t longest = std::max(first, (~covered & between & inside) != 0 ? longestInside : 0);
            *next++ = lineFeeds == 0 ? 0 : static_cast<std::uint8_t>(std::min(longest, mostCounted));
            sinceLineEnd = lineFeeds == 0 ? sinceLineEnd + blockSize : static_cast<std::size_t>(std::countl_zero(ends));
            returnAtTop = returns >> 63;
        }
    };

    // Starts over for a text of `bytes` that begins at a line start, telling
    // lines of `shortest` bytes or more (1 or more).
    void start(std::size_t bytes, std::size_t shortest);
    Taker taker() { return {entries_.data() + taken_, sinceLineEnd_, returnAtTop_, widens_[0], widens_[1], widens_[2],
                            widens_[3], widens_[4], widens_[5], inside_}; }
    // Takes up where a taker got to.
    void moveTo(const Taker& taker);
    // Takes the bytes that follow what is taken, and lie just after it in
    // memory: whole blocks, and where the text ends, a last short one (after
    // which no more can be taken).
    void takeNext(std::string_view bytes);

    std::size_t takenBytes() const { return taken_ * blockSize; }
    std::span<const std::uint8_t> entries() const { return {entries_.data(), taken_}; }
    // The shortest length whose lines the entries tell.
    std::size_t shortestTold() const { return std::min(shortest_, longestInside + 1); }

private:
    std::vector<std::uint8_t> entries_;
    std::size_t taken_ = 0;
    std::size_t sinceLineEnd_ = 0;
    std::uint64_t returnAtTop_ = 0;
    unsigned widens_[6]{};
    std::uint64_t inside_ = 0;
    std::size_t shortest_ = 1;
};

// A summary's entries for a region from its first block on (some may reach
// past its end), and the shortest length they tell; empty where none were
// taken.
struct SummarizedBlocks {
    std::span<const std::uint8_t> entries;
    std::size_t shortestTold = 0;

    bool tells(std::size_t length) const { return !entries.empty() && length >= shortestTold; }
};

}  // namespace kelpin
