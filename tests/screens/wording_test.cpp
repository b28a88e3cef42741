// The wording of every screen, one test a screen: the only place where the
// tests spell out what the screens say. Every other test takes the texts
// from the screens' headers (tests/e2e/screen_prompts.h for the journeys),
// so a reword fails the test of its screen here and nowhere else; the ctest
// ScreenTexts.NoTestCopiesAScreenText keeps it so.
#include <gtest/gtest.h>

#include <string>

#include "files/file_lock.h"
#include "screens/tagfile/erase_tag_file.h"
#include "screens/tagfile/print_tag_file.h"
#include "screens/tagfile/tag_file_fixture.h"
#include "screens/tagfile/view_tag_file.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/screen_assertions.h"

namespace kelpin {
namespace {

using test::rowFrom;
using test::screenShows;
using test::writeBytes;

// The journeys queue typed lines and go through `program.run()`, while the last tests call one
// screen's function directly. GoogleTest builds a new fixture for each test, so what one test
// queues or shows does not reach the next.
class Wording : public ::testing::Test {
protected:
    // A run in a directory of its own; the tag file's commands start from
    // open(), on FILES.LST and FILES.TAG.
    test::TagFileSession program;
};

// With nothing queued, the run stops at its first prompt and returns false, which leaves that
// prompt on the screen to be read.
TEST_F(Wording, StartUp) {
    EXPECT_FALSE(program.run());
    const ScreenModel& screen = program.console.screen();
    EXPECT_TRUE(
        screenShows(screen, {"", "", "", "", "", "Kelpin Needs The Name Of The BBS File List You Wish To Work With.",
                             "The File List May Be In Any Directory, But Please Add The Path.", "",
                             "Enter the name of the file to search:"}));
    // Rows and columns count from 1. Each colour check reads a single cell, the first of its row's
    // text, so a colour change later in the row would pass.
    EXPECT_TRUE(test::cellHasColour(screen, 6, 1, 10));
    EXPECT_TRUE(test::cellHasColour(screen, 7, 1, 10));
    EXPECT_TRUE(test::cellHasColour(screen, 9, 1, 14));
    EXPECT_EQ(screen.cursorRow(), 9);
    // The prompt has 37 characters, so it fills columns 1 to 37. Column 38 stays blank and typing
    // starts at 39.
    EXPECT_EQ(screen.cursorColumn(), 39);
}

TEST_F(Wording, NotFound) {
    // No file of this name is written first, so the lookup must fail. The line is queued before
    // the run because the run takes its input from what is already there.
    program.terminal.line("nothere.lst");
    EXPECT_FALSE(program.run());
    const ScreenModel& screen = program.console.screen();
    EXPECT_TRUE(screenShows(screen, {"", "", "", "", "", "The File Name You Entered Was Not Found.  Please Try Again!",
                                     "You May Press <X> To Quit And Look For The Correct File Name.", "",
                                     "Any Other Key Continues.  What Do You Want To Do?"}));
    EXPECT_TRUE(test::cellHasColour(screen, 6, 1, 12));
    EXPECT_TRUE(test::cellHasColour(screen, 7, 1, 12));
    EXPECT_TRUE(test::cellHasColour(screen, 9, 1, 10));
}

TEST_F(Wording, MainMenu) {
    // 2048 bytes are exactly 2 times 1024, so the "2 K" in the third row involves no rounding.
    writeBytes("FILES.LST", std::string(2048, 'x'));
    program.terminal.line("FILES.LST");
    EXPECT_FALSE(program.run());
    const ScreenModel& screen = program.console.screen();
    struct Row {
        int row;
        int column;
        int colour;
        std::string text;
    };
    // A centred text starts one column after half its gap on 80 columns, and a half goes to the
    // even neighbour. The heading in row 7 has 16 characters: gap 64, half 32, column 33.
    const Row rows[] = {
        {1, 3, 12, "KelPin BBS File View \\ Tag Utility From Trevanik, Sysop Quarvel BBS"},
        // 49 + 9 + 1 = 59 characters: gap 21, 10.5 goes to 10.
        {3, 11, 15, "KelPin Is Working On The FILES.LST File.  File Size Is 2 K!"},
        // 40 + 9 = 49 characters: gap 31, 15.5 goes to 16.
        {5, 17, 10, "KelPin Will Write Your Tagged Files To FILES.TAG!"},
        {7, 33, 15, "KelPin Main Menu"},
        {9, 16, 12, "<A>  View FILES.LST And Tag Files For Your List"},
        {10, 16, 15, "<B>  Search For Any String In FILES.LST"},
        {11, 16, 9, "<C>  View Your Tagged Information In FILES.TAG"},
        {12, 16, 12, "<D>  Print Your Tagged Files To Local Printer"},
        {13, 16, 15, "<E>  Erase Existing FILES.TAG"},
        {14, 16, 9, "<F>  Exit KelPin And Return To Dos"},
        {15, 16, 13, "<?>  Rub A Key <A - F> ?"},
    };
    for (const Row& row : rows) {
        // The expectations below do not stop the loop, so the trace tells which row a failure
        // belongs to.
        SCOPED_TRACE(row.text);
        // The search for the first character that is no blank counts from 0 and the table from 1,
        // hence the minus one. This check also shows that nothing stands left of the text, which
        // reading from the column onwards would miss.
        EXPECT_EQ(screen.rowText(row.row).find_first_not_of(' '), static_cast<std::size_t>(row.column - 1));
        EXPECT_EQ(rowFrom(screen, row.row, row.column), row.text);
        EXPECT_TRUE(test::cellHasColour(screen, row.row, row.column, row.colour));
    }
    EXPECT_EQ(screen.cursorRow(), 15);
    // The last row's text has 24 characters from column 16, so it ends at column 39. One blank
    // follows, and the cursor waits at 41.
    EXPECT_EQ(screen.cursorColumn(), 16 + 25);
}

TEST_F(Wording, ClosingScreen) {
    writeBytes("FILES.LST", "x\r\n");
    program.terminal.line("FILES.LST").line("F");
    // This is the one run here expected to return true: F leaves through the menu, where the other
    // scripts run out of input at a prompt.
    EXPECT_TRUE(program.run());
    const ScreenModel& screen = program.console.screen();
    EXPECT_TRUE(screenShows(
        screen,
        {"", "", "", "", "", "", "", "", "", "                   Thanks For Using Kelpin From Quarvel BBS",
         "                                 Quarvel Point, Oregon", "                                 (503) 555-0147",
         "                    Copyright (C) 2026 The Kelpin Developers"}));
    // The columns are those of the first letter after each row's leading blanks: 19 blanks put the
    // text at column 20.
    EXPECT_TRUE(test::cellHasColour(screen, 10, 20, 12));
    EXPECT_TRUE(test::cellHasColour(screen, 11, 34, 15));
    EXPECT_TRUE(test::cellHasColour(screen, 12, 34, 9));
    EXPECT_TRUE(test::cellHasColour(screen, 13, 21, 11));
}

TEST_F(Wording, PageViewer) {
    // The single line gets the letter A in front of it on the page, the letter that the prompt
    // below offers for tagging.
    writeBytes("FILES.LST", "GAME.ZIP  A game\r\n");
    program.terminal.line("FILES.LST").line("A");
    EXPECT_FALSE(program.run());
    EXPECT_TRUE(
        screenShows(program.console.screen(),
                    {"A GAME.ZIP  A game", "Press <A-T> To Tag A File To FileList Or <Y> For More Or <X> To Quit!",
                     "What Is Your Decision?"}));
}

TEST_F(Wording, Search) {
    writeBytes("FILES.LST", "README  first\r\nGAME.ZIP  A game\r\n");
    // The lines answer the prompts in order: the list's name, the menu's B, the string, and S to
    // skip the hit. The skip matters, since only then does the search go on to the list's end.
    program.terminal.line("FILES.LST").line("B").line("zip").line("S");
    EXPECT_FALSE(program.run());
    // Later screens replace this one, so it is taken from the frames kept during the run. The
    // ASSERT must come before the pointer is used, as a prompt that was never shown gives null.
    const ScreenModel* prompt = program.lastFrameShowing("Enter The String to Search For:");
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(screenShows(*prompt, {"", "", "", "", "", "", "", "", "", "Enter The String to Search For: zip"}));
    const ScreenModel* hit = program.lastFrameShowing("What Do You Want To Do With This File?");
    ASSERT_NE(hit, nullptr);
    // The byte numbers count from 1 and name the place after the line just read. "README  first"
    // and its CR LF take 15 bytes, which gives 16; the second line takes 18 more, which gives 34.
    // The string is typed in small letters but shown in capitals.
    EXPECT_TRUE(screenShows(*hit, {"Searching FILES.LST For [ ZIP ] At Byte 16", "README  first", "",
                                   "Found [ ZIP ] At Byte 34.  ZIP has been found 1 time(s).", "GAME.ZIP  A game", "",
                                   "You May Press < T > To Tag For Your FileList < S > To Skip Or < Q > To Quit!",
                                   "What Do You Want To Do With This File? S"}));
    const ScreenModel* end = program.lastFrameShowing("End Of FIle");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(rowFrom(*end, 9), "End Of FIle");
}

TEST_F(Wording, TagFileViewer) {
    program.open(test::numberedTagFile(30));
    // One key answers the pause after the full page and the other the prompt at the end. Both are
    // queued before the viewer is called, as it waits for them inside the call.
    program.pressKeys(2);
    viewTagFile(program.session);
    const auto& waits = program.terminal.waits();
    // The count is an ASSERT because the lines below index both waits. The prompts' rows, 23 and
    // 9, leave room for 22 and 8 lines above them, together the 30 of the tag file.
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(rowFrom(waits[0].screen, 23), "                    Rub A Key For More");
    EXPECT_EQ(rowFrom(waits[1].screen, 9), "Press Any Key To Continue!");
}

TEST_F(Wording, ErasingTheTagFile) {
    program.open("");
    eraseTagFile(program.session);
    // Without a column, the row's text keeps its leading blanks, so this pins the message's place
    // as well as its words.
    EXPECT_EQ(rowFrom(program.console.screen(), 10), "                        FILES.TAG Has Been Erased!");
}

TEST_F(Wording, PrinterFailure) {
    program.open("");
    showPrinterFailure(program.session);
    EXPECT_EQ(rowFrom(program.console.screen(), 10), "                      Printer Not Found Or Not Ready!");
}

TEST_F(Wording, LockWaitNotice) {
    // The notice is compared as a returned string, with no screen involved; the file's name goes
    // into the middle of it.
    EXPECT_EQ(lockWaitNotice("FILES.TAG"), "Waiting: Another Program Has Locked FILES.TAG  (Ctrl-C Quits)");
}

}  // namespace
}  // namespace kelpin
