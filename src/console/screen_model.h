#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelpin {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;

// One character cell: the byte shown (drawn as its glyph in the code page in use) and
// its IBM palette colours.
struct Cell {
    unsigned char byte = ' ';
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    bool operator==(const Cell&) const = default;
};

// The 80x25 text screen as the program sees it. Rows and columns are 1-based
// in every public operation, as on the PC text screen.
class ScreenModel {
public:
    ScreenModel();

    void clear();
    void moveTo(int row, int column);
    void setColour(int foreground, int background);

    // Writes the bytes at the cursor, one cell each. Writing the 80th column
    // leaves the cursor waiting at the row's end; the next byte wraps.
    void write(std::string_view text);
    // Goes to column 1 of the next row, scrolling below row 25. A cursor
    // waiting at a row's end only completes its wrap.
    void lineEnd();
    // Takes back the last cell written (Backspace while typing).
    void eraseBack();

    const Cell& cell(int row, int column) const;
    // The 80 bytes of a row, blanks included.
    std::string rowText(int row) const;
    int cursorRow() const { return cursorRow_ + 1; }
    int cursorColumn() const { return cursorColumn_ + 1; }
    bool cursorWaitingAtRowEnd() const { return pendingWrap_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    // Bumped by every change, so a presenter can skip an unchanged screen.
    std::uint64_t version() const { return version_; }

private:
    // Writes each byte into its cell, wrapping and scrolling as write() does.
    void writeCells(std::string_view text);
    void scrollUp();
    void advanceRow();

    std::array<std::array<Cell, screenColumns>, screenRows> cells_{};
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
    bool pendingWrap_ = false;
    std::uint8_t foreground_ = 7;
    std::uint8_t background_ = 0;
    std::uint64_t version_ = 0;
};

}  // namespace kelpin
