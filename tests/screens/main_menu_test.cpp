/*
 * Runs the whole program on a scripted terminal against a small list file and checks the main menu
 * it draws: text, columns, colours, the size figure, centring, overlong lines and answers. A
 * script is complete before run() is called, which is expected to give true where F is chosen and
 * false where the input ends at the menu. The screen is then read from the console, or from the
 * last frame that showed the menu. Rows and columns count from 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/screen_assertions.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::ProgramRun;
using test::rowFrom;
using test::writeBytes;

class MainMenu : public ::testing::Test {
protected:
    // Starts a run on a list of the given size and answers the menu with each answer in turn.
    void start(const std::string& name, std::size_t size, std::initializer_list<const char*> answers) {
        // Only the size matters to the menu, so the list is one run of x without a line end.
        writeBytes(name, std::string(size, 'x'));
        program.terminal.line(name);
        for (const char* answer : answers) program.terminal.line(answer);
    }
    // Call it after run(): there is such a frame only once the menu has been drawn.
    const ScreenModel& menu() const { return *program.lastFrameShowing("KelPin Main Menu"); }

    // Declared before the program, so the directory is current when ProgramRun is built and
    // outlives it when the members are destroyed in reverse order.
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    ProgramRun program;
};

TEST_F(MainMenu, ShowsEveryRowAtItsColumnInItsColour) {
    start("FILES.LST", 2048, {});
    EXPECT_FALSE(program.run());
    const ScreenModel& screen = program.console.screen();
    struct Row {
        int row;
        int column;
        int colour;
        std::string text;
    };
    // The two centred lines show that a half goes to the even number: 10.5 gives indent 10 and
    // column 11, 15.5 gives indent 16 and column 17.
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
        SCOPED_TRACE(row.text);
        // An index from 0 is compared with a column from 1. This check also catches stray text to
        // the left of the column, where the next one does not look.
        EXPECT_EQ(screen.rowText(row.row).find_first_not_of(' '), static_cast<std::size_t>(row.column - 1));
        EXPECT_EQ(rowFrom(screen, row.row, row.column), row.text);
        EXPECT_TRUE(test::cellHasColour(screen, row.row, row.column, row.colour));
    }
    EXPECT_EQ(screen.cursorRow(), 15);
    // The question's 24 characters fill columns 16 to 39; the cursor stands at 41, one blank after
    // them.
    EXPECT_EQ(screen.cursorColumn(), 16 + 25);
}

struct SizeCase {
    std::size_t bytes;
    std::string figure;
    int column;  // where the status line begins
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.bytes << " bytes"; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test beside the one of MainMenu.
class SizeFigure : public MainMenu, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeFigure, IsKilobytesRoundedUpAndCountsInTheCentring) {
    start("FILES.LST", GetParam().bytes, {});
    EXPECT_FALSE(program.run());
    // A started kilobyte counts whole: 1024 bytes give 1, 1025 give 2, and 0 stays 0. A longer
    // figure lengthens the line and so can move its first column.
    const std::string status = "KelPin Is Working On The FILES.LST File.  File Size Is " + GetParam().figure + " K!";
    EXPECT_EQ(rowFrom(menu(), 3), std::string(GetParam().column - 1, ' ') + status);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeFigure,
                         ::testing::Values(SizeCase{0, "0", 11}, SizeCase{1, "1", 11}, SizeCase{1024, "1", 11},
                                           SizeCase{1025, "2", 11},
                                           // 60 characters: gap 20, indent 10.
                                           SizeCase{10 * 1024, "10", 11},
                                           // 61 characters: gap 19, 9.5 goes to 10.
                                           SizeCase{100 * 1024, "100", 11},
                                           // 62 characters: gap 18, indent 9.
                                           SizeCase{1000 * 1024, "1000", 10}));

// Name lengths 29, 30 and 31 give 79, 80 and 81 characters. At 79 and 81 the difference from the
// width is 1, and its half goes to 0, so the indent is 0 on both sides of the full width.
TEST_F(MainMenu, StatusLinesOf79To81CharactersBeginInColumnOne) {
    // 49 + L + 1 characters for a one-digit figure.
    for (std::size_t length : {29u, 30u, 31u}) {
        SCOPED_TRACE(length);
        ProgramRun run;
        const std::string name = std::string(length - 4, 'N') + ".LST";
        writeBytes(name, "x");
        run.terminal.line(name);
        EXPECT_FALSE(run.run());
        EXPECT_EQ(run.console.screen().rowText(3).substr(0, 25), "KelPin Is Working On The ");
    }
}

TEST_F(MainMenu, LongLinesContinueOnTheNextRowWhichIsThenWrittenFromColumnOne) {
    const std::string name = std::string(70, 'L') + ".LST";
    start(name, 10, {});
    EXPECT_FALSE(program.run());
    const ScreenModel& screen = program.console.screen();
    // The status line of 124 characters: gap 44, indent 22; it runs over into row 4.
    EXPECT_EQ(screen.rowText(3).substr(0, 22), std::string(22, ' '));
    // Row 3 has 80 - 22 = 58 cells left: 25 take the words before the name and 33 the name's
    // start, so row 4 opens with the name from index 33. Likewise row 10 has 65 cells from column
    // 16, 30 for the words and 35 for the name.
    EXPECT_EQ(rowFrom(screen, 4), name.substr(33) + " File.  File Size Is 1 K!");
    // Row 9's line (95 characters from column 16) wraps into row 10, then row 10's own line overwrites it.
    EXPECT_EQ(rowFrom(screen, 10, 16), "<B>  Search For Any String In " + name.substr(0, 35));
}

TEST_F(MainMenu, UnknownAnswersBeepOnceEachAndRedrawTheWholeMenu) {
    // Two letters are no choice even if the first one is, and neither are the question mark from
    // the prompt or an empty line.
    start("FILES.LST", 10, {"AB", "FF", "G", "?", "1", ""});
    EXPECT_FALSE(program.run());
    EXPECT_EQ(program.terminal.beeps().size(), 6u);
    EXPECT_EQ(rowFrom(program.console.screen(), 15, 16), "<?>  Rub A Key <A - F> ?");
    EXPECT_EQ(rowFrom(program.console.screen(), 16), "");
}

TEST_F(MainMenu, LettersChooseInEitherCaseAndWithBlanksAround) {
    for (const char* answer : {"f", "F", "  f  "}) {
        SCOPED_TRACE(answer);
        // F ends a run, so each answer gets a program of its own; all three share the fixture's
        // directory.
        ProgramRun run;
        writeBytes("FILES.LST", "x\r\n");
        run.terminal.line("FILES.LST").line(answer);
        EXPECT_TRUE(run.run());
        EXPECT_TRUE(run.terminal.beeps().empty());
        EXPECT_EQ(rowFrom(run.console.screen(), 10, 20), "Thanks For Using Kelpin From Quarvel BBS");
    }
}

}  // namespace
}  // namespace kelpin
