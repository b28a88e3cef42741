#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "screens/browse/search_rows.h"

namespace kelpin {

// The search's two displays that come round for every line of the file list:
// the progress display (rows 1 and 2, light blue) and the blanking of the
// question rows 7 and 8. Drawing them for millions of lines would cost far
// more than the search itself, so a progress display is kept waiting until the
// console needs the screen, and one that a later display covers cell for
// cell is dropped. The waiting ones are then drawn in their order, so every
// present and every later write meets the screen that drawing each one at
// once would have left.
class SearchProgress final : public PendingDrawing {
public:
    // heading: the progress display's first row up to the byte position.
    SearchProgress(Console& console, std::string heading);
    ~SearchProgress();
    SearchProgress(const SearchProgress&) = delete;
    SearchProgress& operator=(const SearchProgress&) = delete;

    // Rows 1 and 2 for a line without the search string and the position
    // after it. The line's text is copied.
    void show(std::string_view line, std::int64_t position);
    // 78 blanks on rows 7 and 8 in the colour in force; the cursor is then at
    // row 9, column 1. Inline: the search calls it for every line.
    void blankQuestionRows() {
        if (waitingCount_ > 0) {
            blankAfterNewest_ = true;
        } else if (!blankRowsStillStand()) {
            drawBlankRows();
        }
    }

    void drawPending(Console& console) override;

    // The longest earlier line whose display one of a line this long, shown
    // now, covers: its own length, and up to 30 more, as far as the cells
    // past its own trailing blanks show the progress display's blanks
    // already, with the waiting displays drawn: an earlier line's blanks
    // there change nothing.
    std::size_t longestCoveredBy(std::size_t length) const;

    // A line at least this long scrolls every earlier display off the screen.
    static constexpr std::size_t coveringLine = (screenRows - 1) * screenColumns;

    // The longest line whose display, with its blanks, stays above the hit's
    // choices.
    static constexpr std::size_t longestWaitingLine =
        (searchRows::hitChoices - searchRows::progressLine) * screenColumns - 30;

private:
    struct Shown {
        std::array<char, longestWaitingLine> text;
        std::size_t length = 0;
        std::int64_t position = 0;
        std::string_view line() const { return {text.data(), length}; }
    };

    void drawProgress(std::string_view line, std::int64_t position);
    void drawBlankRows();
    bool blankRowsStillStand() const;
    // Whether the cell `offset` cells on from the start of the progress line
    // shows a blank in the display's colour once the waiting ones are drawn.
    bool showsProgressBlank(std::size_t offset) const;

    Console& console_;
    const std::string heading_;
    // Only a display that stays on rows 1 to 6 is kept waiting: it then never
    // meets the question rows it takes turns with, nor scrolls the screen.
    const bool headingFits_;
    // The waiting displays, each line longer than the next, so that none is
    // covered by a later one; slots past waitingCount_ are spare.
    std::vector<Shown> waiting_;
    std::size_t waitingCount_ = 0;
    // Whether the console has this drawing put off now.
    bool deferred_ = false;
    // Blankings of the question rows kept waiting: one before the newest waiting
    // display, and one after it. Their cells are apart from the displays'
    // and they are drawn in the displays' colour, so where among the older
    // displays the first one is drawn makes no difference.
    bool blankBeforeNewest_ = false;
    bool blankAfterNewest_ = false;
    // The screen's version right after the question rows were last blanked:
    // blanking them again before anything else is drawn changes nothing.
    std::uint64_t versionAfterBlank_ = ~std::uint64_t{0};
    int colourAfterBlank_ = -1;
};

}  // namespace kelpin
