#include <gtest/gtest.h>

#include <string>

#include "screens/closing_screen.h"
#include "screens/main_menu.h"
#include "state/text.h"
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
        writeBytes(name, std::string(size, 'x'));
        program.terminal.line(name);
        for (const char* answer : answers) program.terminal.line(answer);
    }
    const ScreenModel& menu() const { return *program.lastFrameShowing(mainMenuTitle); }

    test::TemporaryDirectory dir{test::asCurrentDirectory};
    ProgramRun program;
};

struct SizeCase {
    std::size_t bytes;
    std::int64_t kilobytes;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.bytes << " bytes"; }

class SizeFigure : public MainMenu, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeFigure, IsKilobytesRoundedUpAndCountsInTheCentring) {
    start("FILES.LST", GetParam().bytes, {});
    EXPECT_FALSE(program.run());
    EXPECT_EQ(rowFrom(menu(), 3), centred(listStatusLine("FILES.LST", GetParam().kilobytes)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeFigure,
                         ::testing::Values(SizeCase{0, 0}, SizeCase{1, 1}, SizeCase{1024, 1}, SizeCase{1025, 2},
                                           SizeCase{10 * 1024, 10}, SizeCase{100 * 1024, 100},
                                           SizeCase{1000 * 1024, 1000}));

TEST_F(MainMenu, StatusLinesOf79To81CharactersBeginInColumnOne) {
    // The status line of a one-digit figure is this long besides the name.
    const std::size_t besidesName = listStatusLine("", 1).size();
    for (std::size_t length : {79u, 80u, 81u}) {
        SCOPED_TRACE(length);
        ProgramRun run;
        const std::string name = std::string(length - besidesName - 4, 'N') + ".LST";
        writeBytes(name, "x");
        run.terminal.line(name);
        EXPECT_FALSE(run.run());
        const std::string status = listStatusLine(name, 1);
        ASSERT_EQ(status.size(), length);
        EXPECT_EQ(rowFrom(run.console.screen(), 3), firstChars(status, screenColumns));
    }
}

TEST_F(MainMenu, LongLinesContinueOnTheNextRowWhichIsThenWrittenFromColumnOne) {
    const std::string name = std::string(70, 'L') + ".LST";
    start(name, 10, {});
    EXPECT_FALSE(program.run());
    const ScreenModel& screen = program.console.screen();
    // The status line runs over into row 4, from its column 1.
    const std::string status = centred(listStatusLine(name, 1));
    ASSERT_GT(status.size(), std::size_t{screenColumns});
    EXPECT_EQ(rowFrom(screen, 3), status.substr(0, screenColumns));
    EXPECT_EQ(rowFrom(screen, 4), status.substr(screenColumns));
    // Row 9's line wraps into row 10, then row 10's own line overwrites it from column 16.
    const std::string commandA = mainMenuCommand('A', program.session.state);
    ASSERT_GT(commandA.size(), std::size_t{screenColumns - 15});
    EXPECT_EQ(rowFrom(screen, 10, 16), firstChars(mainMenuCommand('B', program.session.state), screenColumns - 15));
}

TEST_F(MainMenu, UnknownAnswersBeepOnceEachAndRedrawTheWholeMenu) {
    start("FILES.LST", 10, {"AB", "FF", "G", "?", "1", ""});
    EXPECT_FALSE(program.run());
    EXPECT_EQ(program.terminal.beeps().size(), 6u);
    EXPECT_EQ(rowFrom(program.console.screen(), 15, 16), mainMenuQuestion() + "?");
    EXPECT_EQ(rowFrom(program.console.screen(), 16), "");
}

TEST_F(MainMenu, LettersChooseInEitherCaseAndWithBlanksAround) {
    for (const char* answer : {"f", "F", "  f  "}) {
        SCOPED_TRACE(answer);
        ProgramRun run;
        writeBytes("FILES.LST", "x\r\n");
        run.terminal.line("FILES.LST").line(answer);
        EXPECT_TRUE(run.run());
        EXPECT_TRUE(run.terminal.beeps().empty());
        EXPECT_EQ(rowFrom(run.console.screen(), 10, 20), closingThanks);
    }
}

}  // namespace
}  // namespace kelpin
