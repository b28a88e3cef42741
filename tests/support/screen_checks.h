#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_model.h"

namespace kelpin::test {

// The checks behind the screen assertions (screen_assertions.h), free of
// gtest so that fuzz targets can use them too. Each returns "" when the
// screen is as described, otherwise what differs, for a failure message.

enum class RowEnd {
    Blank,     // the text, then blanks to column 80
    Anything,  // the text, then whatever
};

// Row `row` begins with the text, each of its cells in the colour on black.
std::string checkRow(const ScreenModel& screen, int row, std::string_view text, int colour, RowEnd end);

// The cell's colours, and its byte when one is given.
std::string checkCell(const ScreenModel& screen, int row, int column, std::optional<unsigned char> byte, int foreground,
                      int background);

// The whole screen as a picture of text (screen_text.h).
std::string checkPicture(const ScreenModel& screen, const std::vector<std::string>& picture);

// How a row shows a name: whole, or shortened from its left behind the mark
// (console/fitted_name.h) so that the row ends in column 80.
enum class NameShown { Whole, Shortened };

// Row `row` of `named` is row `row` of `shown` with `name` in place of
// `shownName` (which must stand in it once), as `how` says; the blanks
// before the row's text may differ (a centred row).
std::string checkNameInRow(const ScreenModel& shown, std::string_view shownName, const ScreenModel& named,
                           std::string_view name, int row, NameShown how);

// Every cell, the cursor (and whether it waits at a row's end) and the colour
// in force, which decide all that a present shows and the next write does.
std::string checkSameScreen(const ScreenModel& shown, const ScreenModel& expected);

}  // namespace kelpin::test
