// The summary the matcher takes of a text's blocks, against working it out
// line by line: in one go and in slices as the view halves take it, at every
// vector width, for short and long shortest lengths, with CR LF, lone CRs, a
// CR LF across two blocks and lines past what an entry holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "search/case_blind_matcher.h"
#include "search/line_end_summary.h"

namespace kelpin {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t block = LineEndSummary::blockSize;

// Whether the byte at `at` ends a line's content: an LF, or a CR before one;
// for a summary that does not look inside blocks, an LF alone.
bool endsLine(const std::string& text, std::size_t at, bool exact) {
    if (text[at] == '\n') return true;
    return exact && text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
}

// For each block: 0 where no line ends in it; else the length of the line
// that ends first in it, raised to 62 where it holds `shortest` bytes in a
// row none of which ends a line (bytes past the text's end among them), at
// most 255; looking inside blocks (exact line ends), more than 62 and a
// block where no line ends stand at 255, and less than `shortest` at 0.
// Without exact line ends a line ends at its LF.
std::vector<std::uint8_t> plainEntries(const std::string& text, std::size_t shortest) {
    const bool exact = shortest <= LineEndSummary::longestLookedInside;
    std::vector<std::uint8_t> entries;
    std::size_t lineStart = 0;
    for (std::size_t low = 0; low < text.size(); low += block) {
        std::size_t entry = 0;
        bool ended = false;
        std::size_t run = 0;
        for (std::size_t at = low; at < low + block; ++at) {
            const bool end = at < text.size() && endsLine(text, at, exact);
            run = end ? 0 : run + 1;
            if (exact && run >= shortest) entry = std::max<std::size_t>(entry, 62);
            if (!end) continue;
            const bool afterReturn = !exact && at > lineStart && text[at - 1] == '\r';
            if (!ended) entry = std::max(entry, at - lineStart - (afterReturn ? 1 : 0));
            ended = true;
            lineStart = at + 1;
        }
        if (exact) entry = !ended || entry > 62 ? 255 : entry < shortest ? 0 : entry;
        entries.push_back(ended || exact ? static_cast<std::uint8_t>(std::min<std::size_t>(entry, 255)) : 0);
    }
    return entries;
}

std::string randomLines(std::mt19937& random, std::size_t size) {
    std::string text;
    while (text.size() < size) {
        const std::size_t kind = random() % 8;
        const std::size_t length = kind == 0 ? random() % 700 : kind < 3 ? 40 + random() % 40 : random() % 20;
        for (std::size_t i = 0; i < length; ++i)
            text += random() % 11 == 0 ? '\r' : static_cast<char>('a' + random() % 20);
        text += random() % 2 ? "\r\n" : "\n";
    }
    // Some end inside a line, or on a CR.
    const std::size_t ending = random() % 4;
    if (ending == 0) text += "tail";
    if (ending == 1) text += '\r';
    return text;
}

std::vector<std::uint8_t> entriesOf(const LineEndSummary& summary) {
    return {summary.entries().begin(), summary.entries().end()};
}

TEST(LineEndSummary, TheMatcherTakesWhatGoingLineByLineTells) {
    std::mt19937 random(5);
    for (int round = 0; round < 60; ++round) {
        const std::string text = randomLines(random, 1 + random() % 20000);
        for (const std::size_t shortest : {1ul, 2ul, 13ul, 16ul, 17ul, 40ul, 64ul, 300ul}) {
            const std::vector<std::uint8_t> expected = plainEntries(text, shortest);
            for (const VectorWidth width : usableVectorWidths()) {
                SCOPED_TRACE(testing::Message() << "round " << round << ", shortest " << shortest << ", width "
                                                << static_cast<int>(width));
                const CaseBlindMatcher matcher("wxyz", width);  // in no text: the letters stop at t
                LineEndSummary whole;
                whole.start(text.size(), shortest);
                ASSERT_EQ(matcher.find(text, whole, text.size()), npos);
                EXPECT_EQ(entriesOf(whole), expected);

                // In slices of whole blocks, each reaching on by the needle's
                // length but one, as the second half of a view goes.
                const std::size_t slice = block * (1 + random() % 40);
                LineEndSummary sliced;
                sliced.start(text.size(), shortest);
                for (std::size_t start = 0; start < text.size(); start += slice) {
                    const std::size_t reach = std::min(text.size(), start + slice + 3);
                    ASSERT_EQ(matcher.find(std::string_view(text).substr(start, reach - start), sliced,
                                           std::min(slice, text.size() - start)),
                              npos);
                }
                EXPECT_EQ(entriesOf(sliced), expected) << "slices of " << slice;
            }
        }
    }
}

// A find stops the taking part way: the blocks taken by then hold what
// going line by line tells of them, and none is taken past the find's step.
// One summary serves every text, as a view half's does every view.
TEST(LineEndSummary, AFindLeavesTheBlocksTakenBeforeItTrue) {
    std::mt19937 random(11);
    LineEndSummary summary;
    for (int round = 0; round < 40; ++round) {
        std::string text = randomLines(random, 1 + random() % 20000);
        const std::size_t at = random() % text.size();
        text.insert(at, "wxyz");
        for (const std::size_t shortest : {1ul, 13ul, 16ul, 40ul}) {
            const std::vector<std::uint8_t> expected = plainEntries(text, shortest);
            for (const VectorWidth width : usableVectorWidths()) {
                SCOPED_TRACE(testing::Message() << "round " << round << ", shortest " << shortest << ", width "
                                                << static_cast<int>(width));
                summary.start(text.size(), shortest);
                ASSERT_EQ(CaseBlindMatcher("wxyz", width).find(text, summary, text.size()), at);
                const std::vector<std::uint8_t> taken = entriesOf(summary);
                EXPECT_LE(taken.size() * block, at + 2 * block);
                EXPECT_EQ(taken, std::vector<std::uint8_t>(expected.begin(), expected.begin() + taken.size()));
            }
        }
    }
}

// A summary that wrote no entry is all 0 and says so, and starts over
// without setting its entries to 0 again: one summary goes through texts of
// lines all shorter than it tells and texts with longer ones, by turns, as
// a view half's does from view to view, the blocks past a shorter text's
// among them.
TEST(LineEndSummary, SaysWhereItIsAllZeroAndStartsOverTrue) {
    // Lines of `length` up to `size` bytes or just past; some end at a block's
    // end, others leave bytes past the text in its last block, which count
    // as a run.
    const auto linesOf = [](std::size_t length, std::size_t size) {
        std::string text;
        while (text.size() < size) text += std::string(length, 'a') + "\r\n";
        return text;
    };
    struct Case {
        std::string text;
        std::size_t shortest;
    };
    const std::vector<Case> cases{
        {linesOf(0, 9024), 8},  {linesOf(3, 3200), 5},  {linesOf(20, 20000), 40}, {linesOf(3, 12800), 4},
        {linesOf(9, 4928), 8},  {linesOf(0, 30000), 1}, {linesOf(2, 7040), 3},    {linesOf(30, 4000), 16},
        {linesOf(1, 7680), 16}, {linesOf(1, 7000), 16},
    };
    for (const VectorWidth width : usableVectorWidths()) {
        const CaseBlindMatcher matcher("wxyz", width);
        LineEndSummary summary;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "case " << i << ", width " << static_cast<int>(width));
            const Case& one = cases[i];
            const std::vector<std::uint8_t> expected = plainEntries(one.text, one.shortest);
            summary.start(one.text.size(), one.shortest);
            ASSERT_EQ(matcher.find(one.text, summary, one.text.size()), npos);
            EXPECT_EQ(entriesOf(summary), expected);
            EXPECT_EQ(summary.allZero(), std::ranges::count(expected, 0) == std::ranges::ssize(expected));
        }
    }
}

}  // namespace
}  // namespace kelpin
