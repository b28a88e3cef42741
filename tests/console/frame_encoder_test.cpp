/*
 * Draws a ScreenModel through a FrameEncoder and compares the returned string exactly. The encoder
 * remembers what it last sent, so the order of calls decides the output: a first frame, or one
 * after forget() or a notice, clears and draws the whole screen, while later frames carry just the
 * differences and the cursor. Traits with readable cursor moves stand in for a real terminal, and
 * single tests vary its size, its last cell or its glyph encoding.
 */
#include "console/frame_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace kelpin {
namespace {

// A cursor move that a test can read: "<row,column>".
TerminalTraits readableTraits(int rows = 25, int columns = 80) {
    TerminalTraits traits;
    traits.rows = rows;
    traits.columns = columns;
    traits.colourCount = 16;
    traits.moveCursor = [](int row, int column) {
        return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
    };
    traits.clearScreen = "<clear>";
    return traits;
}

class FrameEncoderTest : public ::testing::Test {
protected:
    // The screen drawn once, so that the next frame sends only changes.
    void drawnOnce() { encoder.frame(screen); }

    ScreenModel screen;
    FrameEncoder encoder{readableTraits()};
};

TEST_F(FrameEncoderTest, TheFirstFrameClearsAndDrawsEveryCellThenPlacesTheCursor) {
    screen.moveTo(3, 5);
    const std::string frame = encoder.frame(screen);
    EXPECT_TRUE(frame.starts_with("\x1b[0m<clear><1,1>\x1b[0;37;40m" + std::string(80, ' ') + "<2,1>")) << frame;
    EXPECT_TRUE(frame.ends_with("<25,1>" + std::string(80, ' ') + "<3,5>")) << frame;
    // 25 rows of 80 make 2000 blanks. The escape sequences and cursor moves hold none, so the
    // count shows that no cell is sent twice or left out.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), ' '), 25 * 80);
}

TEST_F(FrameEncoderTest, AnUnchangedScreenSendsNothing) {
    drawnOnce();
    EXPECT_EQ(encoder.frame(screen), "");
}

TEST_F(FrameEncoderTest, OnlyTheChangedCellsAreSentInTheirColours) {
    drawnOnce();
    screen.moveTo(4, 10);
    // Colours 8 to 15 go out as the bright codes, in the terminal's order rather than the PC's: 12
    // becomes 91 and 14 becomes 93. Background 1 becomes 44.
    screen.setColour(12, 0);
    screen.write("Hi");
    screen.moveTo(20, 70);
    screen.setColour(14, 1);
    screen.write("!");
    // No cursor move follows the "!", as writing it leaves both the terminal's cursor and the
    // model's at row 20, column 71.
    EXPECT_EQ(encoder.frame(screen), "<4,10>\x1b[0;91;40mHi<20,70>\x1b[0;93;44m!");
}

TEST_F(FrameEncoderTest, ChangesCloseTogetherGoInOneRunAndFarApartEachBehindACursorMove) {
    drawnOnce();
    screen.moveTo(1, 1);
    screen.write("a");
    screen.moveTo(1, 5);
    screen.write("b");
    // The three blanks in columns 2 to 4 are sent again instead of a move to column 5, but the 24
    // unchanged cells before column 30 are skipped by a move.
    screen.moveTo(1, 30);
    screen.write("c");
    // The cursor stood at the first cell already.
    EXPECT_EQ(encoder.frame(screen), "a   b<1,30>c");
}

TEST_F(FrameEncoderTest, TheCursorAloneMovesWithoutCells) {
    drawnOnce();
    screen.moveTo(12, 40);
    EXPECT_EQ(encoder.frame(screen), "<12,40>");
}

TEST_F(FrameEncoderTest, CellBytesGoOutAsGlyphsNeverAsControlCodes) {
    drawnOnce();
    screen.moveTo(2, 1);
    // The length is given because the text ends in a NUL, which a plain literal would lose. That
    // NUL is sent as a blank.
    screen.write(std::string("\x1b[2J\x07\x9b\0", 7));
    EXPECT_EQ(encoder.frame(screen), "<2,1>\u2190[2J\u2022\u00A2 ");
}

TEST_F(FrameEncoderTest, ForgettingDrawsEverythingAfreshAgain) {
    drawnOnce();
    encoder.forget();
    EXPECT_TRUE(encoder.frame(screen).starts_with("\x1b[0m<clear>"));
}

TEST(FrameEncoder, ATerminalOf24RowsGetsRowsOneTo24AndTheCursorWithinThem) {
    FrameEncoder encoder(readableTraits(24, 80));
    ScreenModel screen;
    // Row 25 exists in the model but not on this terminal, so the cursor is brought up to row 24
    // in the frame's last move.
    screen.moveTo(25, 1);
    const std::string frame = encoder.frame(screen);
    EXPECT_NE(frame.find("<24,1>"), std::string::npos);
    EXPECT_EQ(frame.find("<25,"), std::string::npos);
    EXPECT_TRUE(frame.ends_with(std::string(80, ' ') + "<24,1>")) << frame;
}

TEST(FrameEncoder, TheBottomRightCellIsLeftAloneWhereWritingItWouldScroll) {
    TerminalTraits traits = readableTraits(25, 80);
    traits.lastCellScrolls = true;
    FrameEncoder encoder(traits);
    ScreenModel screen;
    screen.moveTo(1, 1);
    const std::string frame = encoder.frame(screen);
    EXPECT_TRUE(frame.ends_with("<25,1>" + std::string(79, ' ') + "<1,1>")) << frame;
}

// Each run that draws through the line-drawing set leaves it before its end,
// so no cursor move, other frame or end of the program finds the terminal in
// it; colours change inside the set as anywhere.
TEST(FrameEncoder, OutsideUtf8EveryRunLeavesTheLineDrawingSetBeforeItEnds) {
    TerminalTraits traits = readableTraits();
    // The locale offers no byte for a glyph here, so lines must come from the set. Its string is
    // read in pairs, a glyph's name and then the byte to send: 0xC4 goes out as q and 0xB3 as x.
    traits.glyphs = GlyphEncoding([](char32_t) { return std::optional<unsigned char>(); }, {"<in>", "<out>", "qqxx"});
    FrameEncoder encoder(traits);
    ScreenModel screen;
    encoder.frame(screen);
    screen.moveTo(2, 1);
    screen.setColour(14, 0);
    screen.write("\xc4");
    screen.setColour(10, 0);
    screen.write("\xc4\xb3");
    screen.moveTo(2, 40);
    screen.write(
        "\xb3"
        "A");
    EXPECT_EQ(encoder.frame(screen), "<2,1>\x1b[0;93;40m<in>q\x1b[0;92;40mqx<out><2,40><in>x<out>A");
}

TEST(FrameEncoder, TheNoticeWrapsAtBlanksOnAClearedTerminalOnce) {
    FrameEncoder encoder(readableTraits(20, 30));
    ScreenModel screen;
    encoder.frame(screen);
    const std::string notice = "kelpin needs a terminal of at least 80x24; this one is 30x20.";
    // The first line has 29 of 30 columns, and "least" would not fit. The second has 24; a blank
    // and "30x20." would make 31, one too many.
    EXPECT_EQ(encoder.notice(notice),
              "\x1b[0m<clear><1,1>kelpin needs a terminal of at<2,1>least 80x24; this one is<3,1>30x20.");
    EXPECT_EQ(encoder.notice(notice), "");
    // Back to the screen: drawn whole.
    EXPECT_TRUE(encoder.frame(screen).starts_with("\x1b[0m<clear>"));
}

}  // namespace
}  // namespace kelpin
