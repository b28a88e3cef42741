/*
 * Runs the program on a scripted terminal in a temporary directory and checks what start-up makes
 * of the list name typed. A test writes its files, queues the answers and then calls run();
 * screen, session state and bytes on disk are examined once it has returned. The answers must be
 * queued first, because the run takes its input from that script alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "e2e/screen_prompts.h"
#include "screens/closing_screen.h"
#include "screens/not_found.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/screen_assertions.h"
#include "support/tag_file_header.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::ProgramRun;
using test::readBytes;
using test::rowFrom;
using test::writeBytes;

const std::string header = test::tagFileHeader("FILES.LST");

class StartUp : public ::testing::Test {
protected:
    // Declared before program, so it is built first and destroyed last; the bare file names in the
    // tests depend on the current directory.
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    ProgramRun program;
};

TEST_F(StartUp, EmptyNameWritesThePromptAgainInPlace) {
    program.terminal.type("\r");
    // Nothing follows the Enter in the script, so the run ends with the prompt still waiting and
    // returns false.
    EXPECT_FALSE(program.run());
    const ScreenModel& screen = program.console.screen();
    EXPECT_EQ(rowFrom(screen, 9), e2e::prompt::listName);
    EXPECT_EQ(screen.cursorRow(), 9);
    EXPECT_EQ(screen.cursorColumn(), static_cast<int>(listNamePrompt.size()) + 1);
    EXPECT_TRUE(program.terminal.beeps().empty());
}

TEST_F(StartUp, LowerCaseNameIsUsedInUpperCaseAndTheNewTagFileGetsTheHeader) {
    writeBytes("files.lst", "GAME.ZIP  A game\r\n");
    program.terminal.line("files.lst").line("f");
    EXPECT_TRUE(program.run());
    EXPECT_EQ(program.session.state.listName, "FILES.LST");
    EXPECT_EQ(program.session.state.tagName, "FILES.TAG");
    EXPECT_EQ(readBytes("FILES.TAG"), header);
    // The list stays stored in lower case although the session calls it FILES.LST, so opening must
    // find it without regard to case.
    EXPECT_EQ(readBytes("files.lst"), "GAME.ZIP  A game\r\n");
}

TEST_F(StartUp, ExistingEmptyTagFileGetsTheHeader) {
    writeBytes("FILES.LST", "x\r\n");
    writeBytes("FILES.TAG", "");
    program.terminal.line("files.lst").line("f");
    EXPECT_TRUE(program.run());
    EXPECT_EQ(readBytes("FILES.TAG"), header);
}

TEST_F(StartUp, TagFileWithLinesGetsNoHeader) {
    writeBytes("FILES.LST", "x\r\n");
    writeBytes("files.tag", "old line\r\n");
    program.terminal.line("FILES.LST").line("f");
    EXPECT_TRUE(program.run());
    EXPECT_EQ(readBytes("files.tag"), "old line\r\n");
}

TEST_F(StartUp, MissingListBeepsShowsNotFoundAndXQuits) {
    program.terminal.line("nothere.lst").idle(1000).line("x");
    EXPECT_TRUE(program.run());
    EXPECT_EQ(program.terminal.beeps().size(), 1u);
    // The run goes on to the closing screen, so the not-found screen has to be fetched from the
    // frames drawn earlier.
    const ScreenModel* notFound = program.lastFrameShowing(notFoundLine);
    ASSERT_NE(notFound, nullptr);
    EXPECT_EQ(rowFrom(*notFound, 6), notFoundLine);
    EXPECT_EQ(rowFrom(*notFound, 7), notFoundQuitLine);
    EXPECT_EQ(rowFrom(*notFound, 9), std::string(notFoundQuestion) + "? x");
    EXPECT_TRUE(test::cellHasColour(*notFound, 6, 1, 12));
    EXPECT_TRUE(test::cellHasColour(*notFound, 7, 1, 12));
    EXPECT_TRUE(test::cellHasColour(*notFound, 9, 1, 10));
    EXPECT_EQ(rowFrom(program.console.screen(), 10, 20), closingThanks);
}

TEST_F(StartUp, AnyOtherAnswerRetriesWithANewNameAndANewHeaderTime) {
    writeBytes("GOOD.LST", "x\r\n");
    program.terminal.line("bad.lst").idle(5000).line("").line("good.lst").line("F");
    EXPECT_TRUE(program.run());
    // The header's time has to be taken again at the retry, after the 5000 ms pause, and not kept
    // from the failed bad.lst.
    EXPECT_EQ(readBytes("GOOD.TAG"), test::tagFileHeader("GOOD.LST", test::scriptedDate, "21:05:14"));
    EXPECT_EQ(program.terminal.beeps().size(), 1u);
}

TEST_F(StartUp, AListWhoseTagFileCannotBeMadeLeadsToNotFound) {
    // The tag name of DIR.LST is DIR.TAG, here a directory.
    writeBytes("DIR.LST", "x\r\n");
    ASSERT_EQ(::system("mkdir DIR.TAG"), 0);
    program.terminal.line("dir.lst").idle(1000).line("x");
    EXPECT_TRUE(program.run());
    EXPECT_NE(program.lastFrameShowing(notFoundLine), nullptr);
    // The list exists, but it must not stay open once its tag file has failed.
    EXPECT_FALSE(program.session.state.listFile.isOpen());
}

TEST_F(StartUp, ListNamedAsItsOwnTagFileIsOpenedTwice) {
    writeBytes("FILES.TAG", "GAME.ZIP  A game\r\n");
    program.terminal.line("files.tag").line("f");
    EXPECT_TRUE(program.run());
    // List and tag file are one file here; as it is not empty, it gets no header and keeps its
    // bytes.
    EXPECT_EQ(readBytes("FILES.TAG"), "GAME.ZIP  A game\r\n");
}

}  // namespace
}  // namespace kelpin
