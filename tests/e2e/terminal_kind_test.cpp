// The real program on terminals other than the usual 80x25 emulator.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "journey.h"
#include "screen_prompts.h"

namespace kelpin::e2e {
namespace {

// A terminal that cannot place its cursor would show every screen collapsed
// into its last row; the program says so and changes nothing.
TEST(TerminalKind, ATerminalThatCannotMoveItsCursorIsRefusedUntouched) {
    test::TemporaryDirectory dir;
    PtySession session(KELPIN_BINARY, dir.path(), std::map<std::string, std::string>{{"TERM", "dumb"}});
    const auto end = session.waitForExit();
    ASSERT_TRUE(end.has_value()) << session.screenText();
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->code, 1);
    // The message and not a byte more.
    EXPECT_EQ(session.rawOutput(),
              "kelpin: cannot drive the terminal of type \"dumb\": it cannot move the cursor (is TERM set right?)\r\n");
    EXPECT_EQ(session.terminalModeChanges(), "");
}

class SmallestTerminal : public Journey {};

// 80x24 is the most common size; the screen's last row is the only one lost.
TEST_F(SmallestTerminal, ATerminalOf24RowsRunsAWholeJourney) {
    Launch launch;
    launch.rows = 24;
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45), launch));
    EXPECT_EQ(session->findText("kelpin needs"), std::nullopt);
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    EXPECT_EQ(session->rowText(1), "A " + numberedLine(1));
    EXPECT_EQ(session->rowText(20), "T " + numberedLine(20));
    ASSERT_NO_FATAL_FAILURE(tag("C", numberedLine(3)));
    ASSERT_NO_FATAL_FAILURE(answer("X", prompt::mainMenu));
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(3) + "\r\n");
}

}  // namespace
}  // namespace kelpin::e2e
