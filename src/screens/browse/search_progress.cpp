#include "screens/browse/search_progress.h"

#include <cstring>
#include <utility>

#include "console/colours.h"
#include "screens/browse/search_rows.h"
#include "state/text.h"

namespace kelpin {

namespace {

constexpr std::size_t progressPadding = 30;
constexpr std::size_t blankRowWidth = 78;
// Cells from the progress heading's row to the end of the row above the hit's
// choices: a display that stays there never meets the question rows.
constexpr std::size_t cellsAboveChoices = (searchRows::hitChoices - searchRows::progressHeading) * screenColumns;
static_assert(SearchProgress::longestWaitingLine + progressPadding == cellsAboveChoices - screenColumns);
// Digits of the largest byte position.
constexpr std::size_t positionDigits = 19;

int colourOf(const ScreenModel& screen) { return screen.foreground() * 16 + screen.background(); }

}  // namespace

SearchProgress::SearchProgress(Console& console, std::string heading)
    : console_(console),
      heading_(std::move(heading)),
      headingFits_(heading_.size() + positionDigits <= cellsAboveChoices) {}

SearchProgress::~SearchProgress() { console_.dropDrawing(*this); }

void SearchProgress::show(std::string_view line, std::int64_t position) {
    if (!headingFits_ || line.size() > longestWaitingLine) {
        drawProgress(line, position);
        return;
    }
    // A display whose line is no longer than this one's is covered by it.
    while (waitingCount_ > 0 && waiting_[waitingCount_ - 1].length <= line.size()) --waitingCount_;
    if (waitingCount_ == waiting_.size()) waiting_.emplace_back();
    Shown& slot = waiting_[waitingCount_++];
    std::memcpy(slot.text.data(), line.data(), line.size());
    slot.length = line.size();
    slot.position = position;
    blankBeforeNewest_ = blankBeforeNewest_ || blankAfterNewest_;
    blankAfterNewest_ = false;
    if (!deferred_) {
        console_.deferDrawing(*this);
        deferred_ = true;
    }
}

void SearchProgress::drawPending(Console&) {
    deferred_ = false;
    if (waitingCount_ == 0) return;
    for (std::size_t i = 0; i + 1 < waitingCount_; ++i) drawProgress(waiting_[i].line(), waiting_[i].position);
    if (std::exchange(blankBeforeNewest_, false)) {
        // It followed a display, dropped or drawn, so it is in the displays' colour.
        console_.setColour(colour::lightBlue, colour::black);
        drawBlankRows();
    }
    drawProgress(waiting_[waitingCount_ - 1].line(), waiting_[waitingCount_ - 1].position);
    if (std::exchange(blankAfterNewest_, false)) drawBlankRows();
    waitingCount_ = 0;
}

void SearchProgress::drawProgress(std::string_view line, std::int64_t position) {
    console_.moveTo(searchRows::progressHeading, 1);
    console_.setColour(colour::lightBlue, colour::black);
    console_.printLine(heading_ + numberText(position));
    console_.moveTo(searchRows::progressLine, 1);
    console_.printLine(std::string(line) + spaces(progressPadding));
}

void SearchProgress::drawBlankRows() {
    console_.moveTo(searchRows::hitChoices, 1);
    console_.printLine(spaces(blankRowWidth));
    console_.moveTo(searchRows::hitQuestion, 1);
    console_.printLine(spaces(blankRowWidth));
    versionAfterBlank_ = console_.screen().version();
    colourAfterBlank_ = colourOf(console_.screen());
}

// Nothing has been written since, the colour is the same and the cursor
// still waits at row 9, column 1.
std::size_t SearchProgress::longestCoveredBy(std::size_t length) const {
    // A heading past the first row would leave cells of its own on the
    // progress rows; the blanks' cells must stay above the hit's choices.
    const std::size_t from = length + progressPadding;
    const std::size_t to = from + progressPadding;
    if (heading_.size() + positionDigits > screenColumns || to > longestWaitingLine + progressPadding) return length;
    std::size_t offset = from;
    while (offset < to && showsProgressBlank(offset)) ++offset;
    return length + (offset - from);
}

bool SearchProgress::showsProgressBlank(std::size_t offset) const {
    // The newest waiting display that reaches the cell decides it.
    for (std::size_t i = waitingCount_; i-- > 0;) {
        if (waiting_[i].length + progressPadding > offset) return offset >= waiting_[i].length;
    }
    const Cell& cell = console_.screen().cell(searchRows::progressLine + static_cast<int>(offset / screenColumns),
                                              1 + static_cast<int>(offset % screenColumns));
    return cell.byte == ' ' && cell.foreground == colour::lightBlue && cell.background == colour::black;
}

bool SearchProgress::blankRowsStillStand() const {
    const ScreenModel& screen = console_.screen();
    return screen.version() == versionAfterBlank_ && colourOf(screen) == colourAfterBlank_ &&
           screen.cursorRow() == searchRows::taggedLine && screen.cursorColumn() == 1 &&
           !screen.cursorWaitingAtRowEnd();
}

}  // namespace kelpin
