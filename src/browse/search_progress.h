#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"

namespace kelpin {

// The search's two displays that come round for every line of the file list:
// the progress display (rows 1 and 2, light blue) and the blanking of the
// question rows 7 and 8. Drawing them for millions of lines would cost far
// more than the search itself, so a progress display is held back until the
// console needs the screen, and one that a later display covers cell for
// cell is dropped. The held ones are then drawn in their order, so every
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
    // after it. The line's text may be taken, leaving other text in `line`.
    void show(std::string& line, std::int64_t position);
    // 78 blanks on rows 7 and 8 in the colour in force; the cursor is then at
    // row 9, column 1.
    void blankQuestionRows();

    void drawPending(Console& console) override;

private:
    struct Shown {
        std::string line;
        std::int64_t position = 0;
    };

    void drawProgress(const std::string& line, std::int64_t position);
    void drawBlankRows();
    bool blankRowsStillStand() const;

    Console& console_;
    const std::string heading_;
    // Only a display that stays on rows 1 to 6 is held back: it then never
    // meets the question rows it takes turns with, nor scrolls the screen.
    const bool headingFits_;
    // The held displays, each line longer than the next, so that none is
    // covered by a later one; slots past heldCount_ keep their storage.
    std::vector<Shown> held_;
    std::size_t heldCount_ = 0;
    // Blankings of the question rows held back: one before the newest held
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
