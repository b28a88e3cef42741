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
// 64th of the bytes.
//
// A block's line ends are where lines' contents end in it: its LFs and the
// CRs of its CR LFs; or, for a summary that tells only lines longer than any
// inside one block, its LFs alone, with a look at the byte before the first
// (a CR LF across a block's start then counts in the LF's block). A block's
// entry: 0 for a block where no line ends; else the length of the line that
// ends first in it, at most 255, raised to 62 where a line of the summary's
// shortest length or more may lie inside the block. Looking inside blocks,
// an entry over 62, and one for a block where no line ends, is 255, and one
// under the shortest length is 0. So no line that ends in a block is longer
// than its entry (or than 255 where it stands there), for the lengths the
// summary tells (shortestTold and more).
class LineEndSummary {
public:
    static constexpr std::size_t blockSize = 64;
    static constexpr std::size_t mostCounted = 255;
    // The longest line that can lie between two line ends of one block.
    static constexpr std::size_t longestInside = blockSize - 2;
    // The longest shortest length for which blocks are looked inside: four
    // widenings of the line ends reach it.
    static constexpr std::size_t longestLookedInside = 16;

    // Kept by a scan's loop in registers while it takes blocks; Inside:
    // whether it looks inside blocks, so that a loop that does not keeps
    // only the first two.
    template <bool Inside>
    struct Taker {
        std::uint8_t* next;
        std::size_t sinceLineEnd;
        // Each widens a block's line ends to cover the bytes before them,
        // together as far as the shortest length less one.
        unsigned widen1, widen2, widen3, widen4;
        // The bits from which a run of the shortest length lies in a block.
        std::uint64_t fitting;
        std::size_t shortest;
        // Whether the byte before the text the scan goes through is a CR,
        // for a scan that does not look before it; false at its start.
        bool returnBeforeText = false;
        // Whether it wrote an entry: where none did, the query and the next
        // start need not go through the entries, all 0.
        bool wrote = false;

        // The next block, bit i of lineEnds set where its byte i is a line
        // end (exact where Inside, else its LFs); returnBefore: where not
        // Inside, whether a CR comes right before its first LF.
        void take(std::uint64_t lineEnds, bool returnBefore = false) {
            std::size_t longest = sinceLineEnd + static_cast<std::size_t>(std::countr_zero(lineEnds)) -
                                  static_cast<std::size_t>(returnBefore);
            if constexpr (Inside) {
                std::uint64_t covered = lineEnds;
                covered |= covered >> widen1;
                covered |= covered >> widen2;
                covered |= covered >> widen3;
                covered |= covered >> widen4;
                const bool runInside = (~covered & fitting) != 0;
                // The entries start at 0, which most blocks of short lines
                // keep, so that the loop does not store a byte a block
                // (bench/README.md has what that cost).
                if (longest >= shortest || runInside) [[unlikely]] {
                    wrote = true;
                    // Looking inside is for short lines: a line of more than
                    // can lie inside a block, and a block without line ends,
                    // stand at the most, which spares keeping count across
                    // blocks.
                    *next = static_cast<std::uint8_t>(longest > longestInside ? mostCounted
                                                      : runInside             ? longestInside
                                                                              : longest);
                }
                ++next;
                sinceLineEnd = static_cast<std::size_t>(std::countl_zero(lineEnds));
            } else {
                *next++ = lineEnds == 0 ? 0 : static_cast<std::uint8_t>(std::min(longest, mostCounted));
                sinceLineEnd =
                    lineEnds == 0 ? sinceLineEnd + blockSize : static_cast<std::size_t>(std::countl_zero(lineEnds));
            }
        }
    };

    // Starts over for a text of `bytes` that begins at a line start, to
    // tell lines of `shortest` bytes or more.
    // Requires: shortest >= 1.
    void start(std::size_t bytes, std::size_t shortest);
    // Requires: Inside == looksInside().
    template <bool Inside>
    Taker<Inside> taker() {
        return {entries_.data() + taken_,
                sinceLineEnd_,
                widens_[0],
                widens_[1],
                widens_[2],
                widens_[3],
                fitting_,
                shortest_};
    }
    // Takes up where a taker got to.
    template <bool Inside>
    void moveTo(const Taker<Inside>& taker) {
        taken_ = static_cast<std::size_t>(taker.next - entries_.data());
        sinceLineEnd_ = taker.sinceLineEnd;
        allZero_ = allZero_ && !taker.wrote;
    }
    // Takes the bytes that follow what is taken: whole blocks, and where the
    // text ends, a last short one (after which no more can be taken).
    // lineFeedAfter: whether an LF follows them, which makes a CR at their
    // end a line end.
    // Requires: the bytes lie just after what is taken, in memory.
    void takeNext(std::string_view bytes, bool lineFeedAfter);

    // Whether the taker's line ends must be exact.
    bool looksInside() const { return inside_; }
    std::size_t takenBytes() const { return taken_ * blockSize; }
    std::span<const std::uint8_t> entries() const { return {entries_.data(), taken_}; }
    // Whether every entry is 0: no block holds a line the summary tells.
    bool allZero() const { return allZero_; }
    // The shortest length whose lines the entries tell.
    std::size_t shortestTold() const { return inside_ ? shortest_ : longestInside + 1; }

private:
    template <bool Inside>
    void takeNext(Taker<Inside> at, std::string_view bytes, bool lineFeedAfter);

    std::vector<std::uint8_t> entries_;
    std::size_t taken_ = 0;
    std::size_t sinceLineEnd_ = 0;
    bool inside_ = false;
    unsigned widens_[4]{};
    std::uint64_t fitting_ = 0;
    std::size_t shortest_ = 1;
    bool allZero_ = true;
};

// A summary's entries for a region from its first block on (some may reach
// past its end), and the shortest length they tell; empty where none were
// taken. allZero: every entry is 0.
struct SummarizedBlocks {
    std::span<const std::uint8_t> entries;
    std::size_t shortestTold = 0;
    bool allZero = false;

    bool tells(std::size_t length) const { return !entries.empty() && length >= shortestTold; }
};

}  // namespace kelpin
