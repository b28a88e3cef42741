/*
 * Checks the cursor, wrapping, scrolling and colours of a ScreenModel of 25 rows by 80 columns,
 * both counted from 1. The rule behind many of the cases is that a byte in column 80 does not wrap
 * yet: the cursor waits there, and the next byte, line end or erase decides what happens. The last
 * test compares one long write() with the same text written a byte at a time, from many starting
 * cursors, to hold both ways to the same result.
 */
#include "console/screen_model.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <string>

namespace kelpin {
namespace {

using test::PrintTo;

struct WriteCase {
    const char* name;
    std::string text;  // written with write() then lineEnd()
    int rowAfter;
    int columnAfter;
};

class LineEndTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(LineEndTest, CursorLandsAtColumnOneOfTheExpectedRow) {
    ScreenModel screen;
    // Column 1 of row 3, so the expected rows follow from the length alone and stay clear of the
    // bottom, where a scroll would hide a wrong count.
    screen.moveTo(3, 1);
    screen.write(GetParam().text);
    screen.lineEnd();
    EXPECT_EQ(screen.cursorRow(), GetParam().rowAfter);
    EXPECT_EQ(screen.cursorColumn(), GetParam().columnAfter);
}

// A full row is not ended twice. 80 bytes fill row 3 and leave the cursor waiting, so the line end
// goes to row 4; the 81st byte wraps to row 4 first, so the line end goes to row 5. In the same
// way 160 bytes end on row 5 and 161 on row 6.
INSTANTIATE_TEST_SUITE_P(Widths, LineEndTest,
                         ::testing::Values(WriteCase{"empty", "", 4, 1}, WriteCase{"short", "abc", 4, 1},
                                           WriteCase{"79", std::string(79, 'x'), 4, 1},
                                           WriteCase{"80", std::string(80, 'x'), 4, 1},
                                           WriteCase{"81", std::string(81, 'x'), 5, 1},
                                           WriteCase{"160", std::string(160, 'x'), 5, 1},
                                           WriteCase{"161", std::string(161, 'x'), 6, 1}),
                         [](const auto& info) { return std::string("w") + info.param.name; });

TEST(ScreenModel, EightiethColumnWaitsAndTheNextByteWraps) {
    ScreenModel screen;
    screen.write(std::string(80, 'a'));
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 80);
    EXPECT_TRUE(screen.cursorWaitingAtRowEnd());
    // The waiting cursor wraps before the byte is stored, so b lands in row 2, column 1, and the
    // cursor moves on to column 2.
    screen.write("b");
    EXPECT_EQ(screen.cell(2, 1).byte, 'b');
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 2);
}

TEST(ScreenModel, WritingBelowRow25ScrollsUpByOneRowInTheColourInForce) {
    ScreenModel screen;
    for (int row = 1; row <= 25; ++row) {
        screen.setColour(row % 16, 0);
        screen.write("row" + std::to_string(row));
        screen.lineEnd();
    }
    // The line end after row 25 scrolled: row 1 now holds what was row 2.
    EXPECT_EQ(screen.rowText(1).substr(0, 4), "row2");
    EXPECT_EQ(screen.rowText(24).substr(0, 5), "row25");
    EXPECT_EQ(screen.rowText(25), std::string(80, ' '));
    // The colour travels with its row: row 25 was written in 25 % 16 = 9 and is now row 24.
    EXPECT_EQ(screen.cell(24, 1).foreground, 25 % 16);
    EXPECT_EQ(screen.cursorRow(), 25);
    screen.setColour(14, 0);
    screen.write("new");
    EXPECT_EQ(screen.cell(25, 1).foreground, 14);
}

TEST(ScreenModel, EveryByteTakesOneCellWithTheColourInForce) {
    ScreenModel screen;
    screen.moveTo(2, 5);
    screen.setColour(12, 0);
    // The length keeps the NUL in the middle from ending the string. Escape, bell and NUL are
    // stored like other bytes and have no effect on the cursor beyond one column each, from 5 to
    // 10.
    const std::string bytes("\x1b\x07\x00\xb3\xdb", 5);
    screen.write(bytes);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(screen.cell(2, 5 + i).byte, static_cast<unsigned char>(bytes[i]));
        EXPECT_EQ(screen.cell(2, 5 + i).foreground, 12);
    }
    EXPECT_EQ(screen.cursorColumn(), 10);
}

TEST(ScreenModel, EraseBackTakesBackTheLastCellAcrossTheRowEnd) {
    ScreenModel screen;
    screen.write(std::string(80, 'a'));
    // The cursor is still on the cell it last wrote, so the erase blanks column 80 and ends the
    // wait without moving left.
    screen.eraseBack();
    EXPECT_EQ(screen.cell(1, 80).byte, ' ');
    EXPECT_EQ(screen.cursorColumn(), 80);
    EXPECT_FALSE(screen.cursorWaitingAtRowEnd());
    screen.write("bc");  // b back in column 80, c wraps
    EXPECT_EQ(screen.cell(1, 80).byte, 'b');
    EXPECT_EQ(screen.cell(2, 1).byte, 'c');
    // The first erase takes the c in row 2, column 1; the second steps back over the row end to
    // the b in column 80 of row 1.
    screen.eraseBack();
    screen.eraseBack();
    EXPECT_EQ(screen.cell(1, 80).byte, ' ');
    EXPECT_EQ(screen.cell(2, 1).byte, ' ');
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 80);
}

TEST(ScreenModel, ClearBlanksEverythingAndHomesTheCursor) {
    ScreenModel screen;
    screen.moveTo(10, 10);
    screen.write("text");
    screen.clear();
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen.rowText(row), std::string(80, ' '));
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

// A long text passes over the rows that scroll away; the screen it leaves
// must be the one that writing it a byte at a time leaves, from any cursor.
TEST(ScreenModel, ALongTextLeavesTheScreenThatWritingItByteByByteLeaves) {
    // Gives each row its own letter and a colour from 9 to 15, so that a row scrolled too far or
    // too little shows up. Filling row 25 does not scroll, as the cursor only waits at its end.
    const auto startFrom = [](ScreenModel& screen, int row, int column, bool waiting) {
        for (int r = 1; r <= screenRows; ++r) {
            screen.moveTo(r, 1);
            screen.setColour(r % 7 + 9, 0);
            screen.write(std::string(screenColumns, static_cast<char>('a' + r)));
        }
        screen.setColour(14, 1);
        // To start waiting, a w is written into column 80. The column asked for then does not
        // place the cursor and affects just the length of the text.
        screen.moveTo(row, waiting ? screenColumns : column);
        if (waiting) screen.write("w");
    };
    // A failed ASSERT returns from this lambda alone, so the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    const auto expectSame = [](const ScreenModel& fast, const ScreenModel& slow) {
        for (int row = 1; row <= screenRows; ++row) {
            ASSERT_EQ(fast.rowText(row), slow.rowText(row)) << "row " << row;
            for (int column = 1; column <= screenColumns; ++column) {
                ASSERT_EQ(fast.cell(row, column), slow.cell(row, column)) << row << "," << column;
            }
        }
        ASSERT_EQ(fast.cursorRow(), slow.cursorRow());
        ASSERT_EQ(fast.cursorColumn(), slow.cursorColumn());
        ASSERT_EQ(fast.cursorWaitingAtRowEnd(), slow.cursorWaitingAtRowEnd());
    };
    for (const int row : {1, 2, 13, 24, 25}) {
        for (const int column : {1, 2, 41, 80}) {
            for (const bool waiting : {false, true}) {
                // Lengths just below, at and just above the 25 rows of the screen, where the first
                // rows begin to scroll away, and one far beyond.
                for (const int wholeRows : {0, 1, 24, 25, 26, 27, 60}) {
                    for (const int extra : {0, 1, 79}) {
                        // The first term fills the row from the starting column. From column 41
                        // with one whole row and one extra byte that is 40 + 80 + 1 = 121. With no
                        // extra bytes the text ends exactly at a row end when the cursor was not
                        // waiting.
                        const int length = (screenColumns - column + 1) + wholeRows * screenColumns + extra;
                        std::string text;
                        // The pattern repeats after 75 characters and a row holds 80, so each full
                        // row starts 5 characters further on than the one above and a swapped row
                        // is noticed.
                        for (int i = 0; i < length; ++i) text.push_back(static_cast<char>('0' + i % 75));
                        SCOPED_TRACE(::testing::Message() << "from " << row << "," << column
                                                          << (waiting ? " waiting" : "") << ", " << length << " bytes");
                        ScreenModel fast;
                        ScreenModel slow;
                        startFrom(fast, row, column, waiting);
                        startFrom(slow, row, column, waiting);
                        fast.write(text);
                        for (const char byte : text) slow.write(std::string_view(&byte, 1));
                        ASSERT_NO_FATAL_FAILURE(expectSame(fast, slow));
                        // Compared once more after a line end, which acts on the waiting state and
                        // may scroll.
                        fast.lineEnd();
                        slow.lineEnd();
                        ASSERT_NO_FATAL_FAILURE(expectSame(fast, slow));
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace kelpin
