// Keys typed ahead of a message, and waits for what another program holds.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/scripted_terminal.h"

namespace kelpin {
namespace {

class ConsoleWait : public ::testing::Test {
protected:
    // Declared before the console built on it, so it is constructed first and destroyed last.
    ScriptedTerminal terminal;
    Console console{terminal};
};

TEST_F(ConsoleWait, DroppingTypedKeysLeavesOnlyKeysTypedLater) {
    // Only a and b have been typed at time 0; c comes at 100 ms, hence two dropped keys.
    terminal.type("ab").idle(100).line("c");
    console.dropTypedKeys();
    EXPECT_EQ(console.readLine(""), "c");
    EXPECT_EQ(terminal.droppedKeys(), 2);
}

TEST_F(ConsoleWait, DroppingTypedKeysDropsTheKeyAPauseKept) {
    terminal.type("q").idle(100).line("z");
    // The pause has taken q from the terminal and kept it, so the drop must clear the console's
    // own store too, or the answer would be qz.
    console.pause(2);
    console.dropTypedKeys();
    EXPECT_EQ(console.readLine(""), "z");
}

TEST_F(ConsoleWait, AMessageAfterDroppedKeysStandsItsFullTime) {
    terminal.line("c");
    console.printLine("A failure the user must see");
    // Without the drop the waiting keys would cut the pause short, and the clock would stand below
    // 3000 ms.
    console.dropTypedKeys();
    console.pause(3);
    EXPECT_EQ(terminal.monotonicMillis(), 3000);
}

// Ready at 500 ms of virtual time; keys typed before and during the wait go,
// a key typed after it stays.
TEST_F(ConsoleWait, ShowsTheNoticeWhileWaitingThenTheScreenAsBefore) {
    console.moveTo(3, 5);
    console.setColour(11, 1);
    console.printText("on screen");
    const ScreenModel before = console.screen();
    // The keys arrive at 0, 200 and 1200 ms; the wait ends at 500, so abcd goes and z is still to
    // come.
    terminal.type("ab").idle(200).type("cd").idle(1000).line("z");
    int asked = 0;
    console.waitUntil(
        [&] {
            ++asked;
            return terminal.monotonicMillis() >= 500;
        },
        "Waiting For It");

    EXPECT_EQ(terminal.monotonicMillis(), 500);
    EXPECT_GE(asked, 500 / Console::retryInterval);
    ASSERT_EQ(terminal.frames().size(), 2u);
    const ScreenModel& waiting = terminal.frames()[0].screen;
    EXPECT_EQ(waiting.rowText(Console::noticeRow), "Waiting For It" + std::string(80 - 14, ' '));
    EXPECT_EQ(waiting.cell(Console::noticeRow, 1).foreground, 14);
    // Columns count from 1 and the string from 0: text written at column 5 starts at index 4, and
    // its 9 characters leave the cursor at column 14.
    EXPECT_EQ(waiting.rowText(3).substr(4, 9), "on screen");
    EXPECT_EQ(terminal.frames()[0].at, 0);
    EXPECT_EQ(terminal.frames()[1].screen.rowText(Console::noticeRow), std::string(80, ' '));
    EXPECT_EQ(console.screen().rowText(Console::noticeRow), before.rowText(Console::noticeRow));
    EXPECT_EQ(console.screen().cursorRow(), 3);
    EXPECT_EQ(console.screen().cursorColumn(), 14);
    EXPECT_EQ(console.screen().foreground(), 11);
    EXPECT_EQ(console.readLine(""), "z");
}

TEST_F(ConsoleWait, WhatIsReadyAtOnceShowsNothingAndDropsNothing) {
    terminal.line("a");
    console.waitUntil([] { return true; }, "Waiting For It");
    EXPECT_TRUE(terminal.frames().empty());
    EXPECT_EQ(console.readLine(""), "a");
}

// No limit: an hour of virtual time with the notice standing throughout,
// keys typed meanwhile dropped.
TEST_F(ConsoleWait, WaitsAsLongAsItTakesWithTheNoticeThroughout) {
    // x comes at 20 minutes, y at 40 and z at 100, while the condition holds at 60.
    terminal.idle(20 * 60'000).type("x").idle(20 * 60'000).line("y").idle(60 * 60'000).line("z");
    console.waitUntil([&] { return terminal.monotonicMillis() >= 60 * 60'000; }, "Waiting For It");
    EXPECT_EQ(terminal.monotonicMillis(), 60 * 60'000);
    // One frame puts the notice up and one takes it away, however often the condition was asked in
    // between.
    ASSERT_EQ(terminal.frames().size(), 2u);
    EXPECT_EQ(terminal.frames()[0].screen.rowText(Console::noticeRow), "Waiting For It" + std::string(80 - 14, ' '));
    EXPECT_EQ(terminal.frames()[1].at, 60 * 60'000);
    EXPECT_EQ(console.screen().rowText(Console::noticeRow), std::string(80, ' '));
    EXPECT_EQ(console.readLine(""), "z");
}

}  // namespace
}  // namespace kelpin
