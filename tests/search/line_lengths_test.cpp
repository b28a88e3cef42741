#include <gtest/gtest.h>

#include <random>
#include <string>

#include "search/line_lengths.h"
#include "support/plain_line_scan.h"

namespace kelpin {
namespace {

using test::plainLatestLongerThan;

// Lines of every length around the 64-byte blocks, with CR LF, LF, lone CRs
// and CRs at block edges, asked for every length limit, at every vector width
// the processor has.
TEST(LatestLineLongerThan, FindsWhatGoingLineByLineFinds) {
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        std::string region;
        const int lines = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < lines; ++i) {
            const std::size_t length = random() % 4 == 0 ? random() % 200 : random() % 20;
            for (std::size_t j = 0; j < length; ++j) region += random() % 9 == 0 ? '\r' : 'x';
            region += random() % 2 ? "\r\n" : "\n";
        }
        for (std::size_t length :
             {0ul, 1ul, 2ul, 3ul, 7ul, 12ul, 13ul, 31ul, 32ul, 62ul, 63ul, 64ul, 65ul, 127ul, 150ul}) {
            for (const VectorWidth width : usableVectorWidths()) {
                ASSERT_EQ(latestLineLongerThan(region, length, width), plainLatestLongerThan(region, length))
                    << "round " << round << ", longer than " << length << ", width " << static_cast<int>(width);
            }
        }
    }
}

}  // namespace
}  // namespace kelpin
