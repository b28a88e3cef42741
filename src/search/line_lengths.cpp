#include "search/line_lengths.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>

#include "files/line_format.h"
#include "search/vector_bytes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kelpin {

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t block = 64;

int highestBit(std::uint64_t bits) { return 63 - std::countl_zero(bits); }

// Bit i set where bits i to i + length - 1 of `ones` are all set, for a
// length of 1 to 64 with Doublings = log2(length) and rest = length -
// 2^Doublings: constant doubling shifts, then one for the rest.
template <int Doublings>
std::uint64_t runStarts(std::uint64_t ones, std::size_t rest) {
    if constexpr (Doublings > 0) {
        ones = runStarts<Doublings - 1>(ones, 0);
        ones &= ones >> (std::size_t{1} << (Doublings - 1));
    }
    return ones & (ones >> rest);
}

#if defined(__x86_64__)
// The same, for four masks at once: lane i of the result has bit j set where
// bits j to j + length - 1 of lane i of `ones` are all set.
template <int Doublings>
__attribute__((target("avx2"))) __m256i runStartsInLanes(__m256i ones, __m128i rest) {
    if constexpr (Doublings > 0) {
        ones = runStartsInLanes<Doublings - 1>(ones, _mm_setzero_si128());
        ones = _mm256_and_si256(ones, _mm256_srli_epi64(ones, 1 << (Doublings - 1)));
    }
    return _mm256_and_si256(ones, _mm256_srl_epi64(ones, rest));
}

// Whether four blocks' line ends (ends0 the lowest), with the block above
// them, hold a run of clear bits of the length: runs are looked for in each
// block and in the 64 bits around each boundary between blocks, which holds
// every run of up to 33 bits in whole.
template <int Doublings>
__attribute__((target("avx2"))) bool groupHoldsRun(std::uint64_t ends0, std::uint64_t ends1, std::uint64_t ends2,
                                                   std::uint64_t ends3, std::uint64_t endsAbove, std::size_t rest) {
    const __m256i lanes = _mm256_set_epi64x(static_cast<long long>(ends3), static_cast<long long>(ends2),
                                            static_cast<long long>(ends1), static_cast<long long>(ends0));
    const __m256i above = _mm256_blend_epi32(_mm256_permute4x64_epi64(lanes, 0b00111001),
                                             _mm256_set1_epi64x(static_cast<long long>(endsAbove)), 0xC0);
    const __m256i around = _mm256_or_si256(_mm256_srli_epi64(lanes, 32), _mm256_slli_epi64(above, 32));
    const __m128i restShift = _mm_cvtsi64_si128(static_cast<long long>(rest));
    const __m256i all = _mm256_set1_epi64x(-1);
    const __m256i runs = _mm256_or_si256(runStartsInLanes<Doublings>(_mm256_xor_si256(lanes, all), restShift),
                                         runStartsInLanes<Doublings>(_mm256_xor_si256(around, all), restShift));
    return !_mm256_testz_si256(runs, runs);
}
#endif

// The same, the length known only when it runs: for a block gone through
// exactly.
std::uint64_t runStartsOfLength(std::uint64_t ones, std::size_t length) {
    const std::size_t rest = length - (std::size_t{1} << highestBit(length));
    switch (highestBit(length)) {
    case 0: return runStarts<0>(ones, rest);
    case 1: return runStarts<1>(ones, rest);
    case 2: return runStarts<2>(ones, rest);
    case 3: return runStarts<3>(ones, rest);
    case 4: return runStarts<4>(ones, rest);
    case 5: return runStarts<5>(ones, rest);
    default: return runStarts<6>(ones, rest);
    }
}

template <typename Bytes>
std::uint64_t lineEnds(const char* bytes, bool feedAbove, std::uint64_t& lineFeeds) {
    lineFeeds = blockEqualBits<Bytes>(bytes, lineFeed);
    return endsOfLines(lineFeeds, blockEqualBits<Bytes>(bytes, carriageReturn), feedAbove, block);
}

// Whether the line from `start` to the LF at lineFeedAt holds `wanted` bytes
// or more before its line end.
bool lineHolds(std::string_view region, std::size_t start, std::size_t lineFeedAt, std::size_t wanted) {
    return lineFeedAt - start >= wanted && contentEndBefore(region, lineFeedAt) - start >= wanted;
}

// Of the lines whose content ends in the block at `index`, whose entry is
// `entry`, where the content of the latest of at least `wanted` bytes ends,
// or npos. With exact line ends, a line whose CR ends the block has its LF
// just after it; with LFs alone, an entry short of the most is the length
// of the line whose LF is the block's first.
template <typename Bytes>
std::size_t latestLineEndingIn(std::string_view region, std::size_t index, std::size_t wanted, std::size_t entry,
                               bool exactEnds) {
    const std::size_t low = index * block;
    std::uint64_t lineFeeds = someEqualBits<Bytes>(region.data() + low, std::min(block, region.size() - low), lineFeed);
    const auto lineBelow = [&](std::size_t lineFeedAt) {
        if (lineFeeds != 0) return low + static_cast<std::size_t>(highestBit(lineFeeds)) + 1;
        // The block's first line starts before it.
        if (!exactEnds && entry < LineEndSummary::mostCounted) return contentEndBefore(region, lineFeedAt) - entry;
        return lineStartOf(region, lineFeedAt);
    };
    const std::size_t after = low + block;
    if (exactEnds && after < region.size() && region[after] == lineFeed &&
        lineHolds(region, lineBelow(after), after, wanted))
        return contentEndBefore(region, after);
    // A line longer than any inside a block can only be its first.
    if (wanted > LineEndSummary::longestInside) lineFeeds &= -lineFeeds;
    while (lineFeeds != 0) {
        const int top = highestBit(lineFeeds);
        lineFeeds &= ~(std::uint64_t{1} << top);
        const std::size_t lineFeedAt = low + static_cast<std::size_t>(top);
        if (lineHolds(region, lineBelow(lineFeedAt), lineFeedAt, wanted)) return contentEndBefore(region, lineFeedAt);
    }
    return npos;
}

// Where the content of the latest line of at least `wanted` bytes ends,
// found from the region's summary, 64 entries a step, or npos.
template <typename Bytes>
std::size_t latestLineSummarized(std::string_view region, std::size_t wanted, SummarizedBlocks summary) {
    // No entry is as long as a line the summary tells.
    if (summary.allZero) return npos;
    const std::span<const std::uint8_t> entries = summary.entries;
    const bool exactEnds = summary.shortestTold <= LineEndSummary::longestLookedInside;
    // No entry under the line's length.
    const auto worthLooking = static_cast<unsigned char>(std::min(wanted, LineEndSummary::mostCounted));
    for (std::size_t count = (region.size() - 1) / block + 1; count > 0;) {
        const std::size_t low = count >= block ? count - block : 0;
        std::uint64_t worth = 0;
        if (count - low == block) {
            worth = blockAtLeastBits<Bytes>(entries.data() + low, worthLooking);
        } else {
            for (std::size_t i = low; i < count; ++i) worth |= std::uint64_t{entries[i] >= worthLooking} << (i - low);
        }
        for (; worth != 0; worth &= ~(std::uint64_t{1} << highestBit(worth))) {
            const std::size_t index = low + static_cast<std::size_t>(highestBit(worth));
            const std::size_t found = latestLineEndingIn<Bytes>(region, index, wanted, entries[index], exactEnds);
            if (found != npos) return found;
        }
        count = low;
    }
    return npos;
}

// A line ends where its line end starts: at an LF, or at the CR of a CR LF
// (for lines of a block or more, lineFeedsOnly, at the LF). Going back a
// block of 64 bytes at a time, those bytes are bits of a mask, and a line's
// length is a run of clear bits; the latest run of at least `wanted` is found
// with a few shifts per block, without visiting the lines one by one.
template <typename Bytes>
class RunSearch {
public:
    RunSearch(std::string_view region, std::size_t wanted, bool lineFeedsOnly)
        : region_(region), wanted_(wanted), lineFeedsOnly_(lineFeedsOnly) {}

    // Where the latest run ends, or npos.
    std::size_t latest() {
        // The region's last byte is an LF; the line before it ends there.
        at_.lineEnd = region_.size() - 1;
        at_.high = at_.lineEnd;
        if (lineFeedsOnly_) return throughLongRuns();
        std::size_t found = throughShortRuns();
        if (found == npos && at_.high > 0) found = settle(0, at_.high);
        if (found != npos) return found;
        // The first line runs from the region's start.
        return at_.lineEnd >= wanted_ ? at_.lineEnd : npos;
    }

private:
    // A run of a block or more can only be the one down from the line end
    // above, so a block is tested against that alone. Runs are lines here,
    // the CR of a CR LF taken off: the LF where the latest line of at least
    // `wanted` ends.
    std::size_t throughLongRuns() const {
        std::size_t end = at_.lineEnd;
        std::size_t high = at_.high;
        for (; high >= block; high -= block) {
            const std::size_t low = high - block;
            const std::uint64_t lineFeeds = blockEqualBits<Bytes>(region_.data() + low, lineFeed);
            const std::size_t runBottom = low + block - static_cast<std::size_t>(std::countl_zero(lineFeeds));
            if (end - runBottom >= wanted_ && lineHolds(region_, runBottom, end, wanted_)) return end;
            end = lineFeeds != 0 ? low + static_cast<std::size_t>(std::countr_zero(lineFeeds)) : end;
        }
        // Fewer bytes than a block are left below, and no LF from there up to
        // `end`: only the line up to it can be that long.
        return lineHolds(region_, lineStartOf(region_.substr(0, high), high), end, wanted_) ? end : npos;
    }

    // A run shorter than a block lies in one block or reaches into it from
    // the one above. Every block costs the same few steps; the one that may
    // hold a run's start is then gone through exactly.
    std::size_t throughShortRuns() {
        const int doublings = highestBit(wanted_);
        const std::size_t rest = wanted_ - (std::size_t{1} << doublings);
        switch (doublings) {
        case 0: return throughShortRuns<0>(rest);
        case 1: return throughShortRuns<1>(rest);
        case 2: return throughShortRuns<2>(rest);
        case 3: return throughShortRuns<3>(rest);
        case 4: return throughShortRuns<4>(rest);
        default: return throughShortRuns<5>(rest);
        }
    }

    template <int Doublings>
    std::size_t throughShortRuns(std::size_t rest) {
        if constexpr (Bytes::fourBlocksAtOnce) {
            if (wanted_ <= 33) {
                if (const std::size_t found = throughGroups<Doublings>(rest); found != npos) return found;
            }
        }
        return throughBlocks<Doublings>(rest);
    }

    // Four blocks a step, each step the same few instructions; a group that
    // holds a run is then gone through a block at a time, exactly. Starts at
    // the region's top.
    template <int Doublings>
    std::size_t throughGroups(std::size_t rest) {
        constexpr std::size_t group = 4 * block;
        // Beyond the region's top there is nothing a run could go on in.
        std::uint64_t endsAbove = ~std::uint64_t{0};
        Place at = at_;
        while (at.high >= group) {
            const std::size_t low = at.high - group;
            // Named, not an array: the four go to the vector unit from registers.
            const char* bytes = region_.data() + low;
            std::uint64_t lineFeeds3, lineFeeds2, lineFeeds1, lineFeeds0;
            const std::uint64_t ends3 = lineEnds<Bytes>(bytes + 3 * block, at.feedAbove, lineFeeds3);
            const std::uint64_t ends2 = lineEnds<Bytes>(bytes + 2 * block, (lineFeeds3 & 1) != 0, lineFeeds2);
            const std::uint64_t ends1 = lineEnds<Bytes>(bytes + block, (lineFeeds2 & 1) != 0, lineFeeds1);
            const std::uint64_t ends0 = lineEnds<Bytes>(bytes, (lineFeeds1 & 1) != 0, lineFeeds0);
            // A run of one is any clear bit, which needs no shifts at all.
            const bool holdsRun = Doublings == 0 && rest == 0
                                      ? (ends0 & ends1 & ends2 & ends3) != ~std::uint64_t{0}
                                      : groupHoldsRun<Doublings>(ends0, ends1, ends2, ends3, endsAbove, rest);
            if (holdsRun) {
                const std::uint64_t lineFeeds[4] = {lineFeeds0, lineFeeds1, lineFeeds2, lineFeeds3};
                at_ = at;
                for (int i = 3; i >= 0; --i) {
                    const std::size_t found = settle(low + static_cast<std::size_t>(i) * block, block);
                    if (found != npos) return found;
                    at_.feedAbove = (lineFeeds[i] & 1) != 0;
                }
                at.lineEnd = at_.lineEnd;
            } else {
                // Without a run, every block has a line end.
                at.lineEnd = low + static_cast<std::size_t>(std::countr_zero(ends0));
            }
            endsAbove = ends0;
            at.feedAbove = (lineFeeds0 & 1) != 0;
            at.high = low;
        }
        at_ = at;
        return npos;
    }

    template <int Doublings>
    std::size_t throughBlocks(std::size_t rest) {
        Place at = at_;
        while (at.high >= block) {
            const std::size_t low = at.high - block;
            std::uint64_t lineFeeds;
            const std::uint64_t ends = lineEnds<Bytes>(region_.data() + low, at.feedAbove, lineFeeds);
            // Clear bits at the block's top, and at the bottom of the one above.
            const std::size_t fromAbove = static_cast<std::size_t>(std::countl_zero(ends)) + (at.lineEnd - at.high);
            const std::uint64_t belowTopEnd = (~std::uint64_t{0} >> std::countl_zero(ends | 1)) >> 1;
            if (fromAbove >= wanted_ || (runStarts<Doublings>(~ends, rest) & belowTopEnd) != 0) {
                at_ = at;
                if (const std::size_t found = settle(low, block); found != npos) return found;
                at.lineEnd = at_.lineEnd;
            } else {
                at.lineEnd = low + static_cast<std::size_t>(std::countr_zero(ends));
            }
            at.feedAbove = (lineFeeds & 1) != 0;
            at.high = low;
        }
        at_ = at;
        return npos;
    }

    // Goes through the block of `count` bytes at low exactly: where the
    // latest run ends, if in it or down into it; else npos, with the line
    // end above moved to the block's first line end.
    std::size_t settle(std::size_t low, std::size_t count) {
        const char* bytes = region_.data() + low;
        const std::uint64_t ends =
            endsOfLines(someEqualBits<Bytes>(bytes, count, lineFeed),
                        someEqualBits<Bytes>(bytes, count, carriageReturn), at_.feedAbove, count);
        if (ends == 0) return at_.lineEnd - low >= wanted_ ? at_.lineEnd : npos;
        const int top = highestBit(ends);
        if (at_.lineEnd - (low + static_cast<std::size_t>(top)) - 1 >= wanted_) return at_.lineEnd;
        // Only the short runs come here, which may lie inside the block.
        const std::uint64_t valid = count == block ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
        const std::uint64_t starts =
            runStartsOfLength(~ends & valid, wanted_) & ((std::uint64_t{1} << static_cast<unsigned>(top)) - 1);
        if (starts != 0) {
            const int start = highestBit(starts);
            const std::uint64_t endsAbove = ends & ~((std::uint64_t{2} << static_cast<unsigned>(start)) - 1);
            return low + static_cast<std::size_t>(std::countr_zero(endsAbove));
        }
        at_.lineEnd = low + static_cast<std::size_t>(std::countr_zero(ends));
        return npos;
    }

    const std::string_view region_;
    const std::size_t wanted_;
    const bool lineFeedsOnly_;
    // Where the going back stands: the top of the block to test next, where
    // the line above it ends, and whether the byte at the top is an LF. The
    // loops keep a copy in locals, out of memory, and hand it to settle.
    struct Place {
        std::size_t high = 0;
        std::size_t lineEnd = 0;
        bool feedAbove = true;
    };
    Place at_;
};

// Where the content of the latest line of at least `wanted` bytes ends, or
// npos: from the summary where it tells lines that long, else from the
// bytes; a line of a block or more spans a block's worth of bytes without an
// LF, so LFs alone tell it.
template <typename Bytes>
std::size_t latestLineAtLeast(std::string_view region, std::size_t wanted, SummarizedBlocks summary) {
    if (summary.tells(wanted)) return latestLineSummarized<Bytes>(region, wanted, summary);
    if (wanted < block) return RunSearch<Bytes>(region, wanted, false).latest();
    const std::size_t found = RunSearch<Bytes>(region, wanted, true).latest();
    return found == npos ? npos : contentEndBefore(region, found);
}

#if defined(__x86_64__)
// Flattened, so that the compares are inlined where the wider instructions
// are allowed.
__attribute__((target("avx2,bmi,bmi2,lzcnt"), flatten)) std::size_t latestLineAtLeastAvx2(std::string_view region,
                                                                                          std::size_t wanted,
                                                                                          SummarizedBlocks summary) {
    return latestLineAtLeast<Avx2Bytes>(region, wanted, summary);
}

__attribute__((target("avx512f,avx512bw,bmi,bmi2,lzcnt"), flatten)) std::size_t latestLineAtLeastAvx512(
    std::string_view region, std::size_t wanted, SummarizedBlocks summary) {
    return latestLineAtLeast<Avx512Bytes>(region, wanted, summary);
}
#endif

template <typename Bytes>
bool mayHoldRunIn(std::string_view region, std::size_t wanted) {
    // A run of 31 or more holds a 16-byte piece whole, one of the four
    // 16-bit lanes of a block's mask: the top bit of a lane of the sum is set
    // where the lane is zero (or below a zero lane).
    constexpr std::uint64_t lows = 0x0001000100010001;
    constexpr std::uint64_t highs = 0x8000800080008000;
    std::uint64_t zeroLanes = 0;
    std::size_t at = 0;
    for (; at + block <= region.size(); at += block) {
        const std::uint64_t lineFeeds = blockEqualBits<Bytes>(region.data() + at, lineFeed);
        zeroLanes |= (lineFeeds - lows) & ~lineFeeds;
    }
    if ((zeroLanes & highs) != 0) return true;
    // The last LF before the rest is in its last 16 bytes at most.
    std::size_t runStart = lineStartOf(region, at);
    for (; at < region.size(); ++at) {
        if (region[at] != lineFeed) continue;
        if (at - runStart >= wanted) return true;
        runStart = at + 1;
    }
    return region.size() - runStart >= wanted;
}

#if defined(__x86_64__)
__attribute__((target("avx2,bmi,bmi2,lzcnt"), flatten)) bool mayHoldRunInAvx2(std::string_view region,
                                                                              std::size_t wanted) {
    return mayHoldRunIn<Avx2Bytes>(region, wanted);
}

__attribute__((target("avx512f,avx512bw,bmi,bmi2,lzcnt"), flatten)) bool mayHoldRunInAvx512(std::string_view region,
                                                                                            std::size_t wanted) {
    return mayHoldRunIn<Avx512Bytes>(region, wanted);
}
#endif

}  // namespace

bool mayHoldRunWithoutLineFeed(std::string_view region, std::size_t wanted, VectorWidth width) {
    switch (width) {
#if defined(__x86_64__)
    case VectorWidth::avx512: return mayHoldRunInAvx512(region, wanted);
    case VectorWidth::avx2: return mayHoldRunInAvx2(region, wanted);
    case VectorWidth::sse2: return mayHoldRunIn<Sse2Bytes>(region, wanted);
#endif
    default: return mayHoldRunIn<PlainBytes>(region, wanted);
    }
}
std::size_t latestLineLongerThan(std::string_view region, std::size_t length, VectorWidth width,
                                 SummarizedBlocks summary) {
    if (region.empty()) return npos;
    const std::size_t wanted = length + 1;
    switch (width) {
#if defined(__x86_64__)
    case VectorWidth::avx512: return latestLineAtLeastAvx512(region, wanted, summary);
    case VectorWidth::avx2: return latestLineAtLeastAvx2(region, wanted, summary);
    case VectorWidth::sse2: return latestLineAtLeast<Sse2Bytes>(region, wanted, summary);
#endif
    default: return latestLineAtLeast<PlainBytes>(region, wanted, summary);
    }
}

}  // namespace kelpin
