/*
 * Drives the program from the name prompt through opening the list and its tag file, and checks
 * the prompt, the not-found screen, the closing screen and the bytes left on disk. The tests put
 * files in a temporary current directory, script the name and later answers, run, and then look at
 * frames, session state and files. A tag file gets the header only when it holds no bytes yet. A
 * list or tag file that cannot be opened leads to the not-found screen, where X quits and another
 * answer asks for a name again.
 */
#include <gtest/gtest.h>

#include <string>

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

// The expected content of a new tag file, for a start at the script's initial time.
const std::string header = test::tagFileHeader("FILES.LST");

class StartUp : public ::testing::Test {
protected:
    // Comes before the program so that the directory exists, and is current, for as long as the
    // program does.
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    ProgramRun program;
};

TEST_F(StartUp, NamePromptShowsItsRowsInTheirColours) {
    // With nothing scripted the input ends at the first prompt, which stays on the screen to be
    // checked.
    EXPECT_FALSE(program.run());
    const ScreenModel& screen = program.console.screen();
    EXPECT_EQ(rowFrom(screen, 6), "Kelpin Needs The Name Of The BBS File List You Wish To Work With.");
    EXPECT_EQ(rowFrom(screen, 7), "The File List May Be In Any Directory, But Please Add The Path.");
    EXPECT_EQ(rowFrom(screen, 9), "Enter the name of the file to search:");
    EXPECT_TRUE(test::cellHasColour(screen, 6, 1, 10));
    EXPECT_TRUE(test::cellHasColour(screen, 7, 1, 10));
    EXPECT_TRUE(test::cellHasColour(screen, 9, 1, 14));
    EXPECT_EQ(screen.cursorRow(), 9);
    // The prompt's 37 characters end in column 37; one blank follows and input begins in column
    // 39.
    EXPECT_EQ(screen.cursorColumn(), 39);
}

TEST_F(StartUp, EmptyNameWritesThePromptAgainInPlace) {
    // Enter alone: the prompt must come back on row 9 instead of moving down a row, and without a
    // beep.
    program.terminal.type("\r");
    EXPECT_FALSE(program.run());
    const ScreenModel& screen = program.console.screen();
    EXPECT_EQ(rowFrom(screen, 9), "Enter the name of the file to search:");
    EXPECT_EQ(screen.cursorRow(), 9);
    EXPECT_EQ(screen.cursorColumn(), 39);
    EXPECT_TRUE(program.terminal.beeps().empty());
}

TEST_F(StartUp, LowerCaseNameIsUsedInUpperCaseAndTheNewTagFileGetsTheHeader) {
    writeBytes("files.lst", "GAME.ZIP  A game\r\n");
    program.terminal.line("files.lst").line("f");
    EXPECT_TRUE(program.run());
    // The session keeps upper-case names although the file on disk is stored in lower case, so
    // opening has to find it whatever its case. The last check shows that the stored list was
    // neither renamed nor changed.
    EXPECT_EQ(program.session.state.listName, "FILES.LST");
    EXPECT_EQ(program.session.state.tagName, "FILES.TAG");
    EXPECT_EQ(readBytes("FILES.TAG"), header);
    EXPECT_EQ(readBytes("files.lst"), "GAME.ZIP  A game\r\n");
}

TEST_F(StartUp, ExistingEmptyTagFileGetsTheHeader) {
    writeBytes("FILES.LST", "x\r\n");
    // The file exists but has no bytes, so it is treated like a new one.
    writeBytes("FILES.TAG", "");
    program.terminal.line("files.lst").line("f");
    EXPECT_TRUE(program.run());
    EXPECT_EQ(readBytes("FILES.TAG"), header);
}

TEST_F(StartUp, TagFileWithLinesGetsNoHeader) {
    writeBytes("FILES.LST", "x\r\n");
    // One line is enough to keep the header out, and the old bytes must stay exactly as they were.
    writeBytes("files.tag", "old line\r\n");
    program.terminal.line("FILES.LST").line("f");
    EXPECT_TRUE(program.run());
    EXPECT_EQ(readBytes("files.tag"), "old line\r\n");
}

TEST_F(StartUp, MissingListBeepsShowsNotFoundAndXQuits) {
    program.terminal.line("nothere.lst").idle(1000).line("x");
    EXPECT_TRUE(program.run());
    EXPECT_EQ(program.terminal.beeps().size(), 1u);
    const ScreenModel* notFound = program.lastFrameShowing("Was Not Found");
    ASSERT_NE(notFound, nullptr);
    EXPECT_EQ(rowFrom(*notFound, 6), "The File Name You Entered Was Not Found.  Please Try Again!");
    EXPECT_EQ(rowFrom(*notFound, 7), "You May Press <X> To Quit And Look For The Correct File Name.");
    // The x at the end is the typed answer, echoed behind the question before the screen went
    // away.
    EXPECT_EQ(rowFrom(*notFound, 9), "Any Other Key Continues.  What Do You Want To Do? x");
    EXPECT_TRUE(test::cellHasColour(*notFound, 6, 1, 12));
    EXPECT_TRUE(test::cellHasColour(*notFound, 7, 1, 12));
    EXPECT_TRUE(test::cellHasColour(*notFound, 9, 1, 10));
    EXPECT_EQ(rowFrom(program.console.screen(), 10, 20), "Thanks For Using Kelpin From Quarvel BBS");
}

TEST_F(StartUp, AnyOtherAnswerRetriesWithANewNameAndANewHeaderTime) {
    writeBytes("GOOD.LST", "x\r\n");
    program.terminal.line("bad.lst").idle(5000).line("").line("good.lst").line("F");
    EXPECT_TRUE(program.run());
    // The five idle seconds pass before the second name is given, so 21:05:14 belongs to the try
    // that succeeded. A header time taken at the first try would be five seconds earlier.
    EXPECT_EQ(readBytes("GOOD.TAG"), test::tagFileHeader("GOOD.LST", test::scriptedDate, "21:05:14"));
    EXPECT_EQ(program.terminal.beeps().size(), 1u);
}

TEST_F(StartUp, AListWhoseTagFileCannotBeMadeLeadsToNotFound) {
    // The tag name of DIR.LST is DIR.TAG, here a directory.
    writeBytes("DIR.LST", "x\r\n");
    // Without the directory the start would succeed and the script would answer the wrong screen,
    // so the test stops here if it cannot be made.
    ASSERT_EQ(::system("mkdir DIR.TAG"), 0);
    program.terminal.line("dir.lst").idle(1000).line("x");
    EXPECT_TRUE(program.run());
    EXPECT_NE(program.lastFrameShowing("Was Not Found"), nullptr);
    // The list itself exists and it is the tag file that fails; the list must not be left open on
    // its own.
    EXPECT_FALSE(program.session.state.listFile.isOpen());
}

TEST_F(StartUp, ListNamedAsItsOwnTagFileIsOpenedTwice) {
    // The tag name takes the list's name with the ending TAG, here the same file. It already has
    // bytes, so no header is written into it.
    writeBytes("FILES.TAG", "GAME.ZIP  A game\r\n");
    program.terminal.line("files.tag").line("f");
    EXPECT_TRUE(program.run());
    EXPECT_EQ(readBytes("FILES.TAG"), "GAME.ZIP  A game\r\n");
}

TEST(ClosingScreen, StaysInViewWithItsRowsAndColours) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    ProgramRun program;
    program.terminal.line("missing").idle(1000).line("X");
    ASSERT_TRUE(program.run());
    const ScreenModel& screen = program.console.screen();
    // Positions found in a row's text count from 0, so 19, 33 and 20 stand for columns 20, 34 and
    // 21, as in the colour checks.
    EXPECT_EQ(screen.rowText(10).find("Thanks For Using Kelpin From Quarvel BBS"), 19u);
    EXPECT_TRUE(test::cellHasColour(screen, 10, 20, 12));
    EXPECT_EQ(screen.rowText(11).find_first_not_of(' '), 33u);
    EXPECT_TRUE(test::cellHasColour(screen, 11, 34, 15));
    EXPECT_EQ(screen.rowText(12).find_first_not_of(' '), 33u);
    EXPECT_TRUE(test::cellHasColour(screen, 12, 34, 9));
    EXPECT_NE(rowFrom(screen, 12).find("555-01"), std::string::npos);
    EXPECT_EQ(screen.rowText(13).find_first_not_of(' '), 20u);
    EXPECT_TRUE(test::cellHasColour(screen, 13, 21, 11));
    // The last row's colour is still in force: nothing sets another one after the closing screen.
    EXPECT_EQ(screen.foreground(), 11);
}

}  // namespace
}  // namespace kelpin
