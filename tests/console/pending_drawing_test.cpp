/*
 * Checks that a drawing handed to Console::deferDrawing is held back until the console is next
 * used, then drawn once and before that use takes effect. Operations on the screen, a due present
 * and a second deferred drawing each bring it out, while dropDrawing discards it. A counter in the
 * drawing tells how often it ran, and the screen or the recorded frames tell what was visible.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/scripted_terminal.h"
#include "support/racing_clock.h"

namespace kelpin {
namespace {

using test::RacingClock;

// Writes two rows, so a present between them would show it half done.
struct TwoRows final : PendingDrawing {
    // Uses the same console operations that bring out a held drawing, so a count of 1 in the tests
    // also shows that drawing does not set itself off again.
    void drawPending(Console& console) override {
        ++draws;
        console.moveTo(3, 1);
        console.printLine("first half");
        console.moveTo(4, 1);
        console.printLine("second half");
    }
    int draws = 0;
};

std::string rowStart(const ScreenModel& screen, int row, std::size_t length) {
    return screen.rowText(row).substr(0, length);
}

TEST(PendingDrawing, IsDrawnOnceBeforeTheNextOperationOnTheScreen) {
    using Operation = void (*)(Console&);
    // Lambdas without captures convert to plain function pointers, so operations with different
    // arguments fit in one array.
    const Operation operations[] = {
        [](Console& c) { c.moveTo(10, 1); },  [](Console& c) { c.setColour(12, 0); },
        [](Console& c) { c.printText("x"); }, [](Console& c) { c.printLine("x"); },
        [](Console& c) { c.pause(1); },
    };
    for (const Operation operation : operations) {
        ScriptedTerminal terminal;
        Console console(terminal);
        TwoRows drawing;
        console.deferDrawing(drawing);
        // Neither deferring nor looking at the screen draws: the row is still blank.
        EXPECT_EQ(rowStart(console.screen(), 3, 10), std::string(10, ' '));
        operation(console);
        // A second operation, which would raise the count to 2 if the drawing were still held
        // after the first.
        console.moveTo(20, 1);
        EXPECT_EQ(drawing.draws, 1);
        EXPECT_EQ(rowStart(console.screen(), 3, 10), "first half");
        EXPECT_EQ(rowStart(console.screen(), 4, 11), "second half");
    }
}

TEST(PendingDrawing, ComesBeforeAClearThatThenWipesIt) {
    ScriptedTerminal terminal;
    Console console(terminal);
    TwoRows drawing;
    console.moveTo(9, 1);
    console.deferDrawing(drawing);
    console.clearScreen();
    // The clear does not skip the drawing, although nothing of it stays on the screen.
    EXPECT_EQ(drawing.draws, 1);
    EXPECT_EQ(console.screen().rowText(3), std::string(80, ' '));
    EXPECT_EQ(console.screen().cursorRow(), 1);
}

TEST(PendingDrawing, IsNeverPresentedHalfDone) {
    RacingClock terminal;
    Console console(terminal);
    TwoRows drawing;
    console.deferDrawing(drawing);
    console.presentIfDue();
    // A present set off between the two rows would add a frame or leave row 4 blank in this one.
    ASSERT_EQ(terminal.frames().size(), 1u);
    EXPECT_EQ(rowStart(terminal.frames()[0].screen, 3, 10), "first half");
    EXPECT_EQ(rowStart(terminal.frames()[0].screen, 4, 11), "second half");
    EXPECT_EQ(drawing.draws, 1);
}

TEST(PendingDrawing, ADroppedDrawingIsNeverDrawn) {
    ScriptedTerminal terminal;
    Console console(terminal);
    TwoRows drawing;
    console.deferDrawing(drawing);
    console.dropDrawing(drawing);
    console.printLine("x");
    // Both calls would have brought out a held drawing; the pause also presents a frame to look
    // at.
    console.pause(1);
    EXPECT_EQ(drawing.draws, 0);
    EXPECT_EQ(rowStart(terminal.frames().back().screen, 3, 10), std::string(10, ' '));
}

TEST(PendingDrawing, AnotherDrawingHeldBackDrawsTheFirstBeforeIt) {
    ScriptedTerminal terminal;
    Console console(terminal);
    TwoRows first;
    TwoRows second;
    console.deferDrawing(first);
    // Deferring the drawing already held changes nothing. A different one pushes it out at once,
    // which keeps the two in the order they were deferred.
    console.deferDrawing(first);
    EXPECT_EQ(first.draws, 0);
    console.deferDrawing(second);
    EXPECT_EQ(first.draws, 1);
    EXPECT_EQ(second.draws, 0);
    console.moveTo(1, 1);
    EXPECT_EQ(second.draws, 1);
}

}  // namespace
}  // namespace kelpin
