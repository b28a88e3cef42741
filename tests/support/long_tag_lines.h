#pragma once

// Tag files of long lines and the screenfuls the tag viewer shows of them,
// for the screen tests and the journeys through the real program alike.

#include <cstddef>
#include <string>
#include <vector>

namespace kelpin::test {

// One wait of a viewing: how many rows of the lines it shows from row 1,
// with the prompt (the page-full one or the closing one) on the next row.
struct ViewerScreenful {
    int rows;
    bool pageFull;
};

struct LongLineCase {
    const char* name;
    std::vector<std::size_t> lengths;  // of the lines after the header
    std::vector<ViewerScreenful> screenfuls;
};

// Line lengths of 152 and 422, a line longer than a screen, and a mix.
std::vector<LongLineCase> longLineCases();

// The header line, then a line of each length whose 80-column rows all
// differ: its number, then letters.
std::vector<std::string> longTagLines(const std::vector<std::size_t>& lengths);
// The lines with CR LF after each.
std::string tagFileBytes(const std::vector<std::string>& lines);
// The rows the lines fill on a screen without end, 80 columns each; an empty
// line fills one.
std::vector<std::string> rowsOf(const std::vector<std::string>& lines);

}  // namespace kelpin::test
