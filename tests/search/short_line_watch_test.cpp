// The matcher's watch for lines of a length against the longest line worked
// out line by line: in one go and in slices as the view halves take them, at
// every vector width and every length it watches, with CR LF, lone CRs and
// CRs at the ends of blocks and slices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>

#include "search/case_blind_matcher.h"
#include "search/short_line_watch.h"

namespace kelpin {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t block = ShortLineWatch::blockSize;

// The longest line's content: up to an LF, less the CR of a CR LF; a last
// line without a line end counts with all its bytes.
std::size_t plainLongestLine(std::string_view text) {
    std::size_t longest = 0;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\n') continue;
        const std::size_t end = at > start && text[at - 1] == '\r' ? at - 1 : at;
        longest = std::max(longest, end - start);
        start = at + 1;
    }
    return std::max(longest, text.size() - start);
}

// Lines of up to `longest` bytes, a CR among them now and then, ended by LF
// or CR LF; some texts end inside a line, or on a CR.
std::string randomShortLines(std::mt19937& random, std::size_t size, std::size_t longest) {
    std::string text;
    while (text.size() < size) {
        const std::size_t length = random() % (longest + 1);
        for (std::size_t i = 0; i < length; ++i)
            text += random() % 9 == 0 ? '\r' : static_cast<char>('a' + random() % 20);
        text += random() % 2 ? "\r\n" : "\n";
    }
    const std::size_t ending = random() % 4;
    if (ending == 0) text += "tail";
    if (ending == 1) text += '\r';
    return text;
}

TEST(ShortLineWatch, TheMatcherWatchesWhatGoingLineByLineTells) {
    std::mt19937 random(7);
    for (int round = 0; round < 80; ++round) {
        const std::size_t longestMade = random() % 18;
        const std::string text = randomShortLines(random, 1 + random() % 6000, longestMade);
        const std::size_t longest = plainLongestLine(text);
        // Letters that no text holds, the shortest needle and a longer one:
        // a slice reaches on by the needle's length.
        for (const std::string_view needle : {"w", "wxyz"}) {
            for (const VectorWidth width : usableVectorWidths()) {
                const CaseBlindMatcher matcher(needle, width);
                const std::size_t slice = block * (1 + random() % 40);
                for (std::size_t length = 1; length <= ShortLineWatch::longestWatched; ++length) {
                    SCOPED_TRACE(testing::Message() << "round " << round << ", needle " << needle << ", width "
                                                    << static_cast<int>(width) << ", length " << length);
                    ShortLineWatch whole;
                    whole.start(length);
                    ASSERT_EQ(matcher.find(text, whole, text.size()), npos);
                    EXPECT_EQ(whole.watchedBytes(), text.size());
                    EXPECT_EQ(whole.allShorter(), longest < length) << "longest line " << longest;

                    ShortLineWatch sliced;
                    sliced.start(length);
                    for (std::size_t start = 0; start < text.size(); start += slice) {
                        const std::size_t reach = std::min(text.size(), start + slice + needle.size());
                        ASSERT_EQ(matcher.find(std::string_view(text).substr(start, reach - start), sliced,
                                               std::min(slice, text.size() - start)),
                                  npos);
                    }
                    EXPECT_EQ(sliced.allShorter(), longest < length)
                        << "longest line " << longest << ", slices of " << slice;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kelpin
