#include "search/stretch_lines.h"

#include "files/line_format.h"
#include "search/line_lengths.h"

namespace kelpin {

namespace {

constexpr std::size_t npos = std::string_view::npos;
// The shortest cover that the cheap test of the lines before can tell.
constexpr std::size_t shortestCheapCover = 30;

StretchLine lineEndingAt(std::string_view view, std::size_t contentEnd, bool atFileEnd) {
    return {lineStartOf(view, contentEnd), contentEnd, afterLine(view, contentEnd, atFileEnd)};
}

}  // namespace

StretchLine latestLineOf(std::string_view view, std::size_t end, bool atFileEnd) {
    // The last line of the file may have no line end.
    const std::size_t contentEnd =
        view[end - 1] == lineFeed ? contentEndBefore(view, end - 1) : contentEndAtFileEnd(view.substr(0, end));
    return lineEndingAt(view, contentEnd, atFileEnd);
}

bool coveredWithin(std::string_view region, std::size_t latestLength, StretchCover cover, SummarizedBlocks summary) {
    const std::size_t covered = cover.coveredByLatest;
    if (covered <= latestLength || covered < shortestCheapCover) return false;
    // Lines of a block or more are told exactly, at the cost of the cheap
    // test or less (from a summary, far less).
    if (covered + 1 >= LineEndSummary::blockSize || summary.tells(covered + 1)) {
        return latestLineLongerThan(region, covered, widestVectorWidth(), summary) == npos;
    }
    return !mayHoldRunWithoutLineFeed(region, covered + 1);
}

void appendLongerLinesBack(std::string_view view, std::size_t from, std::size_t to, std::size_t longest, bool atFileEnd,
                           StretchCover cover, std::vector<StretchLine>& lines, SummarizedBlocks summary) {
    while (to > from && longest < cover.coveringLength) {
        const std::size_t found =
            latestLineLongerThan(view.substr(from, to - from), longest, widestVectorWidth(), summary);
        if (found == npos) return;
        lines.push_back(lineEndingAt(view, from + found, atFileEnd));
        longest = lines.back().length();
        to = lines.back().start;
    }
}

StretchLine firstLineOf(std::string_view view, bool atFileEnd) {
    return lineEndingAt(view, contentEndBefore(view, lineFeedFrom(view, 0)), atFileEnd);
}

void linesStillShowing(std::string_view view, const StretchLine& latest, bool atFileEnd, StretchCover cover,
                       std::vector<StretchLine>& lines) {
    lines.assign(1, latest);
    if (latest.length() < cover.coveringLength &&
        !coveredWithin(view.substr(0, latest.start), latest.length(), cover)) {
        appendLongerLinesBack(view, 0, latest.start, latest.length(), atFileEnd, cover, lines);
    }
    // A walk that reached the view's start has the first line already; adding it again would
    // duplicate it.
    if (lines.back().start > 0) lines.push_back(firstLineOf(view, atFileEnd));
}

}  // namespace kelpin
