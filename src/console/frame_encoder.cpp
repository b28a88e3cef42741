#include "console/frame_encoder.h"

#include <algorithm>
#include <utility>

#include "console/terminal_colours.h"

namespace kelpin {

namespace {

// Unchanged cells between two changed ones that are sent again rather than
// jumped over: a cursor move costs about as many bytes.
constexpr int gapWorthRewriting = 6;

// The longest piece of the text, up to the width, that ends at a blank or at
// the text's end; the whole width where no blank is in reach.
std::string_view nextNoticeLine(std::string_view text, int width) {
    const auto limit = static_cast<std::size_t>(width);
    if (text.size() <= limit) return text;
    const auto blank = text.substr(0, limit + 1).find_last_of(' ');
    return text.substr(0, blank == std::string_view::npos || blank == 0 ? limit : blank);
}

}  // namespace

FrameEncoder::FrameEncoder(TerminalTraits traits) : traits_(std::move(traits)) {}

std::string_view FrameEncoder::defaultPen() { return "\x1b[0m"; }

void FrameEncoder::forget() {
    shown_.reset();
    noticeShown_.reset();
    penColours_.reset();
    cursorRow_ = cursorColumn_ = 0;
}

void FrameEncoder::resize(int rows, int columns) {
    traits_.rows = rows;
    traits_.columns = columns;
    forget();
}

std::string FrameEncoder::frame(const ScreenModel& screen) {
    std::string out;
    const bool afresh = !shown_;
    if (afresh) startAfresh(out);
    const auto changed = [&](int row, int column) {
        return afresh || !(screen.cell(row, column) == shown_->cell(row, column));
    };
    const int rows = std::min(screenRows, traits_.rows);
    const int columns = std::min(screenColumns, traits_.columns);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            if (!changed(row, column)) continue;
            // One run as far as the changes lie close together.
            int last = column;
            for (int next = column + 1; next <= columns && next - last <= gapWorthRewriting; ++next) {
                if (changed(row, next)) last = next;
            }
            appendCells(out, screen, row, column, last);
            column = last;
        }
    }
    const int cursorRow = std::min(screen.cursorRow(), rows);
    const int cursorColumn = std::min(screen.cursorColumn(), columns);
    if (cursorRow != cursorRow_ || cursorColumn != cursorColumn_) appendCursorMove(out, cursorRow, cursorColumn);
    shown_ = screen;
    return out;
}

std::string FrameEncoder::notice(std::string_view text) {
    if (noticeShown_ == text) return {};
    std::string out;
    startAfresh(out);
    std::string_view rest = text;
    for (int row = 1; row <= traits_.rows && !rest.empty(); ++row) {
        std::string_view line = nextNoticeLine(rest, traits_.columns);
        rest.remove_prefix(line.size());
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        if (traits_.lastCellScrolls && row == traits_.rows && static_cast<int>(line.size()) == traits_.columns) {
            line.remove_suffix(1);
        }
        appendCursorMove(out, row, 1);
        out += line;
        cursorRow_ = cursorColumn_ = 0;
    }
    noticeShown_ = std::string(text);
    return out;
}

void FrameEncoder::startAfresh(std::string& out) {
    forget();
    if (traits_.attributes) out += defaultPen();
    out += traits_.clearScreen;
}

void FrameEncoder::appendCells(std::string& out, const ScreenModel& screen, int row, int first, int last) {
    if (row != cursorRow_ || first != cursorColumn_) appendCursorMove(out, row, first);
    // Each run ends in the terminal's usual character set, so nothing else
    // written to it (another frame, the end of the program) is drawn in the
    // line-drawing set.
    bool inLineDrawing = false;
    for (int column = first; column <= last; ++column) {
        if (traits_.lastCellScrolls && row == traits_.rows && column == traits_.columns) break;
        const Cell& cell = screen.cell(row, column);
        const std::pair colours{cell.foreground, cell.background};
        if (traits_.attributes && colours != penColours_) {
            out += sgrFor(cell.foreground, cell.background, traits_.colourCount);
            penColours_ = colours;
        }
        traits_.glyphs.append(out, cell.byte, inLineDrawing);
        // After the terminal's last column the cursor waits to wrap: where
        // it stands then differs between terminals.
        cursorColumn_ = column < traits_.columns ? column + 1 : 0;
        if (cursorColumn_ == 0) cursorRow_ = 0;
    }
    traits_.glyphs.leaveLineDrawing(out, inLineDrawing);
}

void FrameEncoder::appendCursorMove(std::string& out, int row, int column) {
    out += traits_.moveCursor(row, column);
    cursorRow_ = row;
    cursorColumn_ = column;
}

}  // namespace kelpin
