/*
 * Keeps a grid of coloured character cells and changes it as a terminal would: bytes land at the
 * cursor, wrap at the right edge and scroll at the bottom. Callers count rows and columns from 1
 * and are clamped into range, while the stored cursor counts from 0. Clearing, writing, erasing
 * and line ends raise version_; moving the cursor or setting a colour does not.
 */
#include "platform/screen_model.h"

#include <algorithm>

namespace kelpin {

ScreenModel::ScreenModel() { clear(); }

void ScreenModel::clear() {
    for (auto& row : cells_) row.fill(Cell{' ', foreground_, background_});
    cursorRow_ = 0;
    cursorColumn_ = 0;
    pendingWrap_ = false;
    ++version_;
}

void ScreenModel::moveTo(int row, int column) {
    cursorRow_ = std::clamp(row, 1, screenRows) - 1;
    cursorColumn_ = std::clamp(column, 1, screenColumns) - 1;
    pendingWrap_ = false;
}

void ScreenModel::setColour(int foreground, int background) {
    foreground_ = static_cast<std::uint8_t>(foreground & 0x0F);
    background_ = static_cast<std::uint8_t>(background & 0x0F);
}

void ScreenModel::write(std::string_view text) {
    for (char c : text) {
        if (pendingWrap_) advanceRow();
        cells_[cursorRow_][cursorColumn_] =
            Cell{static_cast<unsigned char>(c), foreground_, background_};
        if (cursorColumn_ == screenColumns - 1) {
            // The cursor stays on the last column until another byte comes, so a line end after a
            // full row moves down one row, not two.
            pendingWrap_ = true;
        } else {
            ++cursorColumn_;
        }
    }
    if (!text.empty()) ++version_;
}

void ScreenModel::lineEnd() {
    advanceRow();
    ++version_;
}

void ScreenModel::eraseBack() {
    if (pendingWrap_) {
        // The cursor still stands on the byte just written, so that cell is blanked without
        // stepping back.
        pendingWrap_ = false;
    } else if (cursorColumn_ > 0) {
        --cursorColumn_;
    } else if (cursorRow_ > 0) {
        --cursorRow_;
        cursorColumn_ = screenColumns - 1;
    } else {
        return;
    }
    cells_[cursorRow_][cursorColumn_] = Cell{' ', foreground_, background_};
    ++version_;
}

const Cell& ScreenModel::cell(int row, int column) const {
    return cells_[std::clamp(row, 1, screenRows) - 1][std::clamp(column, 1, screenColumns) - 1];
}

std::string ScreenModel::rowText(int row) const {
    std::string text;
    text.reserve(screenColumns);
    for (const Cell& c : cells_[std::clamp(row, 1, screenRows) - 1]) text.push_back(static_cast<char>(c.byte));
    return text;
}

void ScreenModel::advanceRow() {
    pendingWrap_ = false;
    cursorColumn_ = 0;
    if (cursorRow_ == screenRows - 1) {
        scrollUp();
    } else {
        ++cursorRow_;
    }
}

void ScreenModel::scrollUp() {
    // Going from the top down, each row is moved before the next one overwrites it.
    std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
    cells_.back().fill(Cell{' ', foreground_, background_});
}

}  // namespace kelpin
