#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "search/line_lengths.h"
#include "support/plain_line_scan.h"

namespace kelpin {
namespace {

using test::plainLatestLongerThan;

// Lines of every length around the 64-byte blocks and past what an entry of
// the summary holds, with CR LF, LF, lone CRs and CRs at block edges, asked
// for every length limit, at every vector width the processor has, and from
// the region's summary for short and long shortest lengths.
TEST(LatestLineLongerThan, FindsWhatGoingLineByLineFinds) {
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        std::string region;
        const int lines = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < lines; ++i) {
            const std::size_t kind = random() % 8;
            const std::size_t length = kind == 0 ? random() % 600 : kind < 3 ? random() % 200 : random() % 20;
            for (std::size_t j = 0; j < length; ++j) region += random() % 9 == 0 ? '\r' : 'x';
            region += random() % 2 ? "\r\n" : "\n";
        }
        const std::size_t shortest = std::size_t{1} + random() % 80;
        LineEndSummary summary;
        summary.start(region.size(), shortest);
        summary.takeNext(region, false);
        const SummarizedBlocks summarized{summary.entries(), summary.shortestTold()};
        for (std::size_t length : {0ul,  1ul,  2ul,  3ul,   7ul,   12ul,  13ul,  31ul,  32ul,  62ul,
                                   63ul, 64ul, 65ul, 127ul, 150ul, 253ul, 254ul, 255ul, 256ul, 400ul}) {
            const std::size_t expected = plainLatestLongerThan(region, length);
            for (const VectorWidth width : usableVectorWidths()) {
                ASSERT_EQ(latestLineLongerThan(region, length, width), expected)
                    << "round " << round << ", longer than " << length << ", width " << static_cast<int>(width);
                ASSERT_EQ(latestLineLongerThan(region, length, width, summarized), expected)
                    << "round " << round << ", longer than " << length << ", width " << static_cast<int>(width)
                    << ", from the summary for " << shortest;
            }
        }
    }
}

// The longest run of bytes without an LF, and whether a 16-byte piece at a
// multiple of 16 within the whole 64-byte blocks holds none.
struct PlainRuns {
    std::size_t longest = 0;
    bool pieceWithout = false;
};

PlainRuns plainRuns(const std::string& region) {
    PlainRuns runs;
    std::size_t run = 0;
    for (char byte : region) {
        run = byte == '\n' ? 0 : run + 1;
        runs.longest = std::max(runs.longest, run);
    }
    for (std::size_t piece = 0; piece + 16 <= region.size() / 64 * 64; piece += 16) {
        runs.pieceWithout = runs.pieceWithout || region.substr(piece, 16).find('\n') == std::string::npos;
    }
    return runs;
}

// Lines of lengths around the 16-byte pieces, the 64-byte blocks and the
// wanted runs, some regions with a piece without an LF and some without.
TEST(MayHoldRunWithoutLineFeed, SaysWhatGoingByteByByteSays) {
    std::mt19937 random(11);
    for (int round = 0; round < 600; ++round) {
        std::string region;
        const std::size_t longest = round % 3 == 0 ? 14 : 1 + random() % 140;
        // Some regions are a line or two of about the wanted lengths.
        const bool fewLines = round % 4 == 1;
        const int lines = 1 + static_cast<int>(random() % (fewLines ? 3 : 60));
        for (int i = 0; i < lines; ++i) {
            const std::size_t length = fewLines ? 28 + random() % 40 : random() % (longest + 1);
            for (std::size_t j = 0; j < length; ++j) region += random() % 9 == 0 ? '\r' : 'x';
            region += random() % 2 ? "\r\n" : "\n";
        }
        if (round % 5 == 0) region.pop_back();  // a region that ends inside a line
        const PlainRuns runs = plainRuns(region);
        for (std::size_t wanted : {31ul, 32ul, 43ul, 62ul, 63ul}) {
            const bool expected = runs.longest >= wanted || runs.pieceWithout;
            for (const VectorWidth width : usableVectorWidths()) {
                ASSERT_EQ(mayHoldRunWithoutLineFeed(region, wanted, width), expected)
                    << "round " << round << ", wanted " << wanted << ", width " << static_cast<int>(width)
                    << ", longest " << runs.longest;
            }
        }
    }
}

}  // namespace
}  // namespace kelpin
