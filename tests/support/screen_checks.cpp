/*
 * Compares a ScreenModel with what a test expects and words a mismatch as text. checkCell compares
 * a single cell, and checkRow and checkSameScreen call it for colours once they have found the
 * characters equal. checkPicture and checkSameScreen leave the comparison of whole rows to
 * pictureDifference. Text comes before colours, so a screen that is wrong in both is reported by
 * its text.
 */
#include "support/screen_checks.h"

#include <algorithm>
#include <cstdio>

#include "console/code_page.h"
#include "console/fitted_name.h"
#include "console/utf8.h"
#include "support/screen_text.h"

namespace kelpin::test {

namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string place(int row, int column) { return "row " + std::to_string(row) + " column " + std::to_string(column); }

// A byte as its glyph and its value: 'H' (0x48).
std::string byteText(unsigned char byte) {
    std::string text = "'";
    appendUtf8(text, glyphOf(byte));
    char value[16];
    std::snprintf(value, sizeof value, "' (0x%02x)", byte);
    return text + value;
}

std::string colours(int foreground, int background) {
    return std::to_string(foreground) + " on " + std::to_string(background);
}

}  // namespace

std::string checkRow(const ScreenModel& screen, int row, std::string_view text, int colour, RowEnd end) {
    const std::string shown = screen.rowText(row);
    std::string expected(text);
    // Padding turns "blanks up to the end" into plain equality: a text of 10 bytes gets 70 blanks,
    // and a stray character in a later column makes the rows unequal.
    if (end == RowEnd::Blank) expected.resize(screenColumns, ' ');
    if (end == RowEnd::Blank ? shown != expected : !shown.starts_with(text)) {
        return "row " + std::to_string(row) + " is " + quoted(rowFrom(screen, row)) + ", expected " +
               (end == RowEnd::Blank ? "" : "it to begin ") + quoted(text);
    }
    for (int column = 1; column <= static_cast<int>(text.size()); ++column) {
        if (std::string failure = checkCell(screen, row, column, std::nullopt, colour, 0); !failure.empty()) {
            return failure;
        }
    }
    return "";
}

std::string checkCell(const ScreenModel& screen, int row, int column, std::optional<unsigned char> byte, int foreground,
                      int background) {
    const Cell& cell = screen.cell(row, column);
    if (byte && cell.byte != *byte) {
        return place(row, column) + " holds " + byteText(cell.byte) + ", expected " + byteText(*byte);
    }
    if (cell.foreground != foreground || cell.background != background) {
        return place(row, column) + " has colour " + colours(cell.foreground, cell.background) + ", expected " +
               colours(foreground, background);
    }
    return "";
}

std::string checkPicture(const ScreenModel& screen, const std::vector<std::string>& picture) {
    return pictureDifference(picture, screenPicture(screen));
}

// The row of `shown` is the template: the pieces around shownName must also surround `name`. From
// "  View A.ZIP now" with shownName "A.ZIP" and name "B.LST", before is "View ", after is " now",
// and the other row must read "View B.LST now".
std::string checkNameInRow(const ScreenModel& shown, std::string_view shownName, const ScreenModel& named,
                           std::string_view name, int row, NameShown how) {
    const std::string model = rowFrom(shown, row);
    const std::size_t at = model.find(shownName);
    // With a second match it would be unclear which one is the name, even if the two overlap.
    if (at == std::string::npos || model.find(shownName, at + 1) != std::string::npos) {
        return "row " + std::to_string(row) + " " + quoted(model) + " does not name " + quoted(shownName) + " once";
    }
    const std::size_t lead = model.find_first_not_of(' ');
    const std::string before = model.substr(lead, at - lead);
    const std::string after = model.substr(at + shownName.size());
    const std::string drawn = rowFrom(named, row);
    // In a blank row find_first_not_of gives npos; the min makes that the row's size, for which
    // substr returns "" instead of throwing.
    const std::string text = drawn.substr(std::min(drawn.size(), drawn.find_first_not_of(' ')));
    const std::string whole = before + std::string(name) + after;
    const auto differs = [&](const std::string& expected) {
        return "row " + std::to_string(row) + " shows " + quoted(drawn) + ", expected " + expected;
    };
    if (how == NameShown::Whole) return text == whole ? "" : differs(quoted(whole));
    const std::string start = before + std::string(shortenedMark);
    // The bytes left for the end of the name: 80 in the row, less 12 in start and 8 in after, keep
    // 60. The min stops the unsigned subtraction from wrapping when the row is too short.
    const std::size_t kept = text.size() - std::min(text.size(), start.size() + after.size());
    // The order counts: starts_with proves the row reaches past start before substr asks for that
    // position. At least one byte of the name must be kept and one dropped, so with 60 kept the
    // name has 61 or more and ends in those 60.
    const bool shortened = drawn.size() == static_cast<std::size_t>(screenColumns) && text.starts_with(start) &&
                           text.ends_with(after) && kept > 0 && kept < name.size() &&
                           name.ends_with(std::string_view(text).substr(start.size(), kept));
    return shortened ? ""
                     : differs(quoted(start) + ", the end of " + quoted(name) + ", " + quoted(after) +
                               " up to column " + std::to_string(screenColumns));
}

std::string checkSameScreen(const ScreenModel& shown, const ScreenModel& expected) {
    std::vector<std::string> expectedRows;
    std::vector<std::string> shownRows;
    for (int row = 1; row <= screenRows; ++row) {
        expectedRows.push_back(expected.rowText(row));
        shownRows.push_back(shown.rowText(row));
    }
    if (std::string difference = pictureDifference(expectedRows, shownRows); !difference.empty()) {
        return difference;
    }
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const Cell& cell = expected.cell(row, column);
            // Blank cells are compared too, as a background colour shows there as well.
            if (std::string failure = checkCell(shown, row, column, std::nullopt, cell.foreground, cell.background);
                !failure.empty()) {
                return failure;
            }
        }
    }
    if (shown.cursorRow() != expected.cursorRow() || shown.cursorColumn() != expected.cursorColumn() ||
        shown.cursorWaitingAtRowEnd() != expected.cursorWaitingAtRowEnd()) {
        auto cursor = [](const ScreenModel& screen) {
            return place(screen.cursorRow(), screen.cursorColumn()) +
                   (screen.cursorWaitingAtRowEnd() ? " (waiting at the row's end)" : "");
        };
        return "the cursor is at " + cursor(shown) + ", expected " + cursor(expected);
    }
    // The colour in force is held apart from the cells, so the loop above cannot notice a
    // difference in it.
    if (shown.foreground() != expected.foreground() || shown.background() != expected.background()) {
        return "the colour in force is " + colours(shown.foreground(), shown.background()) + ", expected " +
               colours(expected.foreground(), expected.background());
    }
    return "";
}

}  // namespace kelpin::test
