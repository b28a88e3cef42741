#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "screens/closing_screen.h"
#include "screens/main_menu.h"
#include "state/text.h"
#include "support/case_name.h"
#include "support/file_bytes.h"
#include "support/home_folder.h"
#include "support/program_run.h"
#include "support/screen_assertions.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::NameShown;
using test::PrintTo;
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

    // Declared before the program, so the directory is current when ProgramRun is built and
    // outlives it when the members are destroyed in reverse order.
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    ProgramRun program;
};

struct SizeCase {
    std::size_t bytes;
    std::int64_t kilobytes;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.bytes << " bytes"; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test beside the one of MainMenu.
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
        // One that would be longer than the row is shortened to fill it.
        const std::string status = listStatusLine(name, 1);
        ASSERT_EQ(status.size(), std::min<std::size_t>(length, screenColumns));
        EXPECT_EQ(rowFrom(run.console.screen(), 3), firstChars(status, screenColumns));
    }
}

// The rows that name the list, and those that name the tag file.
constexpr int listNameRows[] = {3, 9, 10};
constexpr int tagNameRows[] = {5, 11, 13};
// The rows that name neither.
constexpr int namelessRows[] = {1, 2, 4, 6, 7, 8, 12, 14, 15, 16};

// The menu as a run on the list leaves it, the list holding one byte.
ScreenModel menuOn(const std::string& listName) {
    if (const auto folder = std::filesystem::path(listName).parent_path(); !folder.empty()) {
        std::filesystem::create_directories(folder);
    }
    writeBytes(listName, "x");
    ProgramRun run;
    run.terminal.line(listName);
    EXPECT_FALSE(run.run());
    return run.console.screen();
}

struct LongNameCase {
    const char* name;
    std::string listName;
    // Rows 3, 9 and 10, then rows 5, 11 and 13.
    std::array<NameShown, 3> listRows;
    std::array<NameShown, 3> tagRows;
};

class LongName : public MainMenu, public ::testing::WithParamInterface<LongNameCase> {};

// A name too long for its row gives up its start, so that no row runs into
// the next; one that fits stays whole, up to a row of 80 characters.
TEST_P(LongName, IsShortenedFromItsLeftWhereItsRowCannotHoldItWhole) {
    const ScreenModel plain = menuOn("FILES.LST");
    const std::string& listName = GetParam().listName;
    const ScreenModel named = menuOn(listName);
    const std::string tagName = listName.substr(0, listName.size() - 4) + ".TAG";
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(test::showsNameInRow(plain, "FILES.LST", named, listName, listNameRows[i], GetParam().listRows[i]));
        EXPECT_TRUE(test::showsNameInRow(plain, "FILES.TAG", named, tagName, tagNameRows[i], GetParam().tagRows[i]));
    }
    for (const int row : namelessRows) EXPECT_EQ(rowFrom(named, row), rowFrom(plain, row)) << "row " << row;
}

constexpr NameShown whole = NameShown::Whole;
constexpr NameShown shortened = NameShown::Shortened;

INSTANTIATE_TEST_SUITE_P(
    Names, LongName,
    ::testing::Values(
        // 27 characters fill row 9 to column 80 and row 11 to column 79.
        LongNameCase{"of27Characters", "FOLDER_OF_TWENTY1/FILES.LST", {whole, whole, whole}, {whole, whole, whole}},
        LongNameCase{
            "of28Characters", "FOLDER_OF_TWENTY12/FILES.LST", {whole, shortened, whole}, {whole, whole, whole}},
        LongNameCase{
            "of29Characters", "FOLDER_OF_TWENTY123/FILES.LST", {whole, shortened, whole}, {whole, shortened, whole}},
        // Row 3 holds names of 30 characters, row 10 of 35, row 5 of 40, row 13 of 45.
        LongNameCase{"of31Characters",
                     "FOLDER_OF_TWENTY12345/FILES.LST",
                     {shortened, shortened, whole},
                     {whole, shortened, whole}},
        LongNameCase{"of45Characters",
                     "A_FOLDER_WITH_A_RATHER_LONG_NAME_12/FILES.LST",
                     {shortened, shortened, shortened},
                     {shortened, shortened, whole}},
        LongNameCase{"of110Characters",
                     std::string(100, 'D') + "/FILES.LST",
                     {shortened, shortened, shortened},
                     {shortened, shortened, shortened}}),
    test::caseName);

// Where the tags go to the user's data folder, the rows name the file there,
// the home folder as ~, and not the one beside the list.
TEST_F(MainMenu, NamesTheTagFileInTheUsersDataFolderWhereTheTagsGoThere) {
    const ScreenModel plain = menuOn("FILES.LST");
    const test::HomeFolder home;
    ProgramRun run;
    run.openFiles("FILES.LST", "FILES.TAG");
    run.session.state.tagPlace = home.tagPlace("/RO", "FILES.TAG");
    run.terminal.line("F");
    EXPECT_EQ(showMainMenu(run.session), NextScreen::Closing);
    const ScreenModel& named = *run.lastFrameShowing(mainMenuTitle);
    // 39 characters: too long for row 11 alone.
    const std::string shown = "~/.local/share/kelpin/tags/RO/FILES.TAG";
    const NameShown how[] = {whole, shortened, whole};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(test::showsNameInRow(plain, "FILES.TAG", named, shown, tagNameRows[i], how[i]));
    }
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
