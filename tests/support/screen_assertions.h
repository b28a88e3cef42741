#pragma once

// The one set of screen assertions of the scripted backend's ScreenModel,
// for EXPECT_TRUE / ASSERT_TRUE: each says on failure what it found and
// where. Rows and columns are 1-based; colours are IBM palette numbers
// (console/colours.h), on black unless a background is given.
//
//     EXPECT_TRUE(rowIs(screen, 9, searchEndLine, colour::lightGreen));
//     EXPECT_TRUE(screenShows(screen, {"HEADER", "LAST.ZIP", std::string(tagFileEndLine)}));
//
// Plain text of a row, for EXPECT_EQ, is rowFrom() (screen_text.h).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/colours.h"
#include "console/screen_model.h"
#include "support/screen_checks.h"
#include "support/screen_text.h"

namespace kelpin::test {

inline ::testing::AssertionResult asAssertion(const std::string& failure) {
    if (failure.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failure;
}

// The row holds exactly the text, blanks after it to column 80, the text's
// cells in the colour.
inline ::testing::AssertionResult rowIs(const ScreenModel& screen, int row, std::string_view text, int colour) {
    return asAssertion(checkRow(screen, row, text, colour, RowEnd::Blank));
}

// The row begins with the text, its cells in the colour.
inline ::testing::AssertionResult rowStartsWith(const ScreenModel& screen, int row, std::string_view text, int colour) {
    return asAssertion(checkRow(screen, row, text, colour, RowEnd::Anything));
}

inline ::testing::AssertionResult cellHasColour(const ScreenModel& screen, int row, int column, int foreground,
                                                int background = colour::black) {
    return asAssertion(checkCell(screen, row, column, std::nullopt, foreground, background));
}

// The cell holds the byte (drawn as its code page 437 glyph) in the colour.
inline ::testing::AssertionResult cellShows(const ScreenModel& screen, int row, int column, unsigned char byte,
                                            int foreground, int background = colour::black) {
    return asAssertion(checkCell(screen, row, column, byte, foreground, background));
}

// The whole screen as a picture of text: the rows from row 1 on, the rows
// after them blank; trailing blanks do not count. A failure shows both
// pictures with the rows that differ marked.
inline ::testing::AssertionResult screenShows(const ScreenModel& screen, const std::vector<std::string>& picture) {
    return asAssertion(checkPicture(screen, picture));
}

// The row names `name` where `shown`'s names `shownName`, whole or shortened
// from its left (checkNameInRow).
inline ::testing::AssertionResult showsNameInRow(const ScreenModel& shown, std::string_view shownName,
                                                 const ScreenModel& named, std::string_view name, int row,
                                                 NameShown how) {
    return asAssertion(checkNameInRow(shown, shownName, named, name, row, how));
}

// Two screens alike in every cell, the cursor and the colour in force.
inline ::testing::AssertionResult sameScreen(const ScreenModel& shown, const ScreenModel& expected) {
    return asAssertion(checkSameScreen(shown, expected));
}

}  // namespace kelpin::test
