/*
 * Drives a ScreenModel through writes, line ends, cursor moves and erasures, then reads back its
 * cells and cursor. Rows and columns count from 1, on a screen of 25 rows by 80 columns. Much of
 * it turns on one state: after a write to column 80 the cursor stays there, waiting, and the next
 * byte decides whether the row wraps. Each test starts from a fresh model, so none depends on
 * another.
 */
#include "platform/screen_model.h"

#include <gtest/gtest.h>

#include <string>

namespace kelpin {
namespace {

struct WriteCase {
    const char* name;
    std::string text;  // written with write() then lineEnd()
    int rowAfter;
    int columnAfter;
};

class LineEndTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(LineEndTest, CursorLandsAtColumnOneOfTheExpectedRow) {
    ScreenModel screen;
    // Starting in row 3 makes each expected row 3 plus the rows the text and its line end move
    // down.
    screen.moveTo(3, 1);
    screen.write(GetParam().text);
    screen.lineEnd();
    EXPECT_EQ(screen.cursorRow(), GetParam().rowAfter);
    EXPECT_EQ(screen.cursorColumn(), GetParam().columnAfter);
}

// The widths lie on both sides of a full row. 80 bytes fill row 3 and leave the cursor waiting
// there, so the line end goes to row 4 and no blank row appears; the 81st byte wraps into row 4,
// and the line end then goes to row 5.
INSTANTIATE_TEST_SUITE_P(Widths, LineEndTest,
                         ::testing::Values(WriteCase{"empty", "", 4, 1},
                                           WriteCase{"short", "abc", 4, 1},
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
    // The colour moves up with its text: 25 % 16 is 9, set for row 25 before the scroll.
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
    // The explicit length keeps the zero byte, which would otherwise end the string after two
    // bytes.
    const std::string bytes("\x1b\x07\x00\xb3\xdb", 5);
    screen.write(bytes);
    for (int i = 0; i < 5; ++i) {
        // Without the cast, 0xb3 and 0xdb would compare as negative numbers where char is signed.
        EXPECT_EQ(screen.cell(2, 5 + i).byte, static_cast<unsigned char>(bytes[i]));
        EXPECT_EQ(screen.cell(2, 5 + i).foreground, 12);
    }
    EXPECT_EQ(screen.cursorColumn(), 10);
}

TEST(ScreenModel, EraseBackTakesBackTheLastCellAcrossTheRowEnd) {
    ScreenModel screen;
    screen.write(std::string(80, 'a'));
    screen.eraseBack();
    EXPECT_EQ(screen.cell(1, 80).byte, ' ');
    EXPECT_EQ(screen.cursorColumn(), 80);
    // The column stays 80 but the waiting ends, so the next byte lands in column 80 and does not
    // wrap.
    EXPECT_FALSE(screen.cursorWaitingAtRowEnd());
    screen.write("bc");  // b back in column 80, c wraps
    EXPECT_EQ(screen.cell(1, 80).byte, 'b');
    EXPECT_EQ(screen.cell(2, 1).byte, 'c');
    screen.eraseBack();
    // The first erasure takes back c in row 2, this one b at the end of row 1.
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

}  // namespace
}  // namespace kelpin
