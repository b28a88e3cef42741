#include "console/screen_model.h"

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
    if (text.empty()) return;
    // Up to the end of the cursor's row, then whole rows from there on.
    const std::size_t toRowEnd = pendingWrap_ ? 0 : screenColumns - cursorColumn_;
    writeCells(text.substr(0, toRowEnd));
    if (text.size() > toRowEnd) {
        std::string_view rows = text.substr(toRowEnd);
        // Of a run of whole rows, only the last screenful can stay in view:
        // the rows before it scroll away whole wherever the cursor starts,
        // so they are passed over (a long line would otherwise cost a scroll
        // of the whole screen for every 80 bytes).
        const std::size_t wholeRows = rows.size() / screenColumns;
        if (wholeRows > screenRows) rows.remove_prefix((wholeRows - screenRows) * screenColumns);
        writeCells(rows);
    }
    ++version_;
}

void ScreenModel::writeCells(std::string_view text) {
    for (char c : text) {
        if (pendingWrap_) advanceRow();
        cells_[cursorRow_][cursorColumn_] = Cell{static_cast<unsigned char>(c), foreground_, background_};
        if (cursorColumn_ == screenColumns - 1) {
            pendingWrap_ = true;
        } else {
            ++cursorColumn_;
        }
    }
}

void ScreenModel::lineEnd() {
    advanceRow();
    ++version_;
}

void ScreenModel::eraseBack() {
    if (pendingWrap_) {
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
    std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
    cells_.back().fill(Cell{' ', foreground_, background_});
}

}  // namespace kelpin
