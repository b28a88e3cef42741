#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "search/line_end_summary.h"

namespace kelpin {

// One line of a stretch, as indexes into the view it lies in.
struct StretchLine {
    std::size_t start;
    std::size_t contentEnd;
    std::size_t after;  // past its line end (and a final Ctrl-Z with it)

    std::size_t length() const { return contentEnd - start; }
};

// What the screen lets a passed line's display cover, asked of it before the
// stretch is gone through, so that going through needs nothing of it.
struct StretchCover {
    // A line at least this long covers the display of every line before it.
    std::size_t coveringLength;
    // The longest earlier line that the stretch's latest line covers.
    std::size_t coveredByLatest;
};

// Thread: any; everything here touches only the view and the lines it is
// given.

// The latest line of the stretch view[0, end) of whole lines (the last one
// may run to the file's end without a line end).
// Requires: end > 0.
StretchLine latestLineOf(std::string_view view, std::size_t end, bool atFileEnd);

// Whether the latest line's cover is longer than the line and 30 or more,
// and no line of the region (whole lines) is longer than it covers: told
// exactly for a cover of a block or more or one the summary tells, by the
// cheap test otherwise. `summary`: the region's, where a scan took it.
bool coveredWithin(std::string_view region, std::size_t latestLength, StretchCover cover,
                   SummarizedBlocks summary = {});

// Back from `to` (a line start) to `from`: appends each line longer than
// `longest` and than all after it, latest first, as far as one of at least
// the covering length. `summary`: that of the blocks from `from` on, where
// a scan took it.
void appendLongerLinesBack(std::string_view view, std::size_t from, std::size_t to, std::size_t longest, bool atFileEnd,
                           StretchCover cover, std::vector<StretchLine>& lines, SummarizedBlocks summary = {});

// The stretch's first line; after it the question rows are blanked in the
// progress display's colour, so it shows whatever came before.
StretchLine firstLineOf(std::string_view view, bool atFileEnd);

// The lines of the stretch whose latest line is `latest` (latestLineOf)
// whose display could still show, latest first: the latest line; unless it
// covers all before it, back from it each line longer than all after it;
// and the stretch's first line.
void linesStillShowing(std::string_view view, const StretchLine& latest, bool atFileEnd, StretchCover cover,
                       std::vector<StretchLine>& lines);

}  // namespace kelpin
