// The notes the matcher takes of where long lines end, against working them
// out line by line: in one go and in slices as the view halves take them, at
// every vector width, with CR LF, lone CRs and lines past what a note holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "search/case_blind_matcher.h"
#include "search/long_line_notes.h"

namespace kelpin {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t block = LongLineNotes::blockSize;

// For each block, the bytes before its first LF since the LF before (a CR
// of a CR LF among them), at most 255; 0 for a block without an LF.
std::vector<std::uint8_t> plainNotes(const std::string& text) {
    std::vector<std::uint8_t> notes;
    std::size_t lineStart = 0;
    for (std::size_t low = 0; low < text.size(); low += block) {
        std::uint8_t note = 0;
        bool first = true;
        for (std::size_t at = low; at < std::min(text.size(), low + block); ++at) {
            if (text[at] != '\n') continue;
            if (first) {
                const std::size_t length = at - lineStart;
                note = static_cast<std::uint8_t>(std::min<std::size_t>(length, 255));
                first = false;
            }
            lineStart = at + 1;
        }
        notes.push_back(note);
    }
    return notes;
}

std::string randomLines(std::mt19937& random, std::size_t size) {
    std::string text;
    while (text.size() < size) {
        const std::size_t kind = random() % 8;
        const std::size_t length = kind == 0 ? random() % 700 : kind < 3 ? 60 + random() % 20 : random() % 40;
        for (std::size_t i = 0; i < length; ++i)
            text += random() % 11 == 0 ? '\r' : static_cast<char>('a' + random() % 20);
        text += random() % 2 ? "\r\n" : "\n";
    }
    // Some end inside a line.
    if (random() % 3 == 0) text += "tail";
    return text;
}

std::vector<std::uint8_t> notesOf(const LongLineNotes& notes) { return {notes.notes().begin(), notes.notes().end()}; }

TEST(LongLineNotes, TheMatcherNotesWhatGoingLineByLineTells) {
    std::mt19937 random(5);
    for (int round = 0; round < 60; ++round) {
        const std::string text = randomLines(random, 1 + random() % 20000);
        const std::vector<std::uint8_t> expected = plainNotes(text);
        for (const VectorWidth width : usableVectorWidths()) {
            const CaseBlindMatcher matcher("wxyz", width);  // in no text: the letters stop at t
            LongLineNotes whole;
            whole.start(text.size());
            ASSERT_EQ(matcher.find(text, whole, text.size()), npos);
            EXPECT_EQ(notesOf(whole), expected) << "round " << round << ", width " << static_cast<int>(width);

            // In slices of whole blocks, each reaching on by the needle's
            // length but one, as the second half of a view goes.
            const std::size_t slice = block * (1 + random() % 40);
            LongLineNotes sliced;
            sliced.start(text.size());
            for (std::size_t start = 0; start < text.size(); start += slice) {
                const std::size_t reach = std::min(text.size(), start + slice + 3);
                ASSERT_EQ(matcher.find(std::string_view(text).substr(start, reach - start), sliced,
                                       std::min(slice, text.size() - start)),
                          npos);
            }
            EXPECT_EQ(notesOf(sliced), expected)
                << "round " << round << ", slices of " << slice << ", width " << static_cast<int>(width);
        }
    }
}

}  // namespace
}  // namespace kelpin
