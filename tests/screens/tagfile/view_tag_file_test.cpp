/*
 * Checks the tag file viewer screen by screen: which lines stand on which rows, which prompt
 * follows them and what state the session is in afterwards. The fixture's terminal keeps a copy of
 * the screen at every wait, so a test queues one key for each screen it expects, runs the viewer
 * and compares the kept screens with pictures built from the file's lines. Parameterised cases
 * cover page boundaries, unusual line ends and lines longer than a row. The remaining tests cover
 * repeated viewing, tagging in between, and handles after a failure or an early end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_error.h"
#include "screens/tagfile/tag_file_fixture.h"
#include "screens/tagfile/view_tag_file.h"
#include "state/text.h"
#include "support/case_name.h"
#include "support/file_bytes.h"
#include "support/long_tag_lines.h"
#include "support/screen_assertions.h"

namespace kelpin {
namespace {

using test::numberedTagFile;
using test::PrintTo;
using test::rowFrom;
using test::TagFileSession;

const std::string pressAnyKey{tagFileEndLine};
// 20 spaces put this prompt in column 21, while the prompt at the end of the file starts in column
// 1.
const std::string pageFull = spaces(20) + std::string(tagFileMoreLine);

// Splits at CR LF without adding an empty line after the last one: "A\r\nB\r\n" gives A and B, as
// start moves from 0 to 3 to 6, the size. An unfinished last line is kept, and empty input gives
// no lines.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// One screenful as the viewer waits on it: lines first to last, then the
// prompt on its row.
struct ViewScreen {
    int firstLine;
    int lastLine;  // before firstLine when the screen shows no line
    int promptRow;
    bool pageFull;
};

struct ViewCase {
    const char* name;
    int lines;
    std::vector<ViewScreen> screens;
};

class ViewScreens : public ::testing::TestWithParam<ViewCase> {
protected:
    TagFileSession tags;
};

TEST_P(ViewScreens, ShowTheLinesAndThePromptsOnTheirRows) {
    const ViewCase& test = GetParam();
    // The numbered file counts its header as a line, so a file with no lines at all is written as
    // empty bytes here.
    const std::string bytes = test.lines == 0 ? "" : numberedTagFile(test.lines);
    const std::vector<std::string> lines = linesOf(bytes);
    tags.open(bytes);
    tags.pressKeys(static_cast<int>(test.screens.size()));

    EXPECT_EQ(viewTagFile(tags.session), NextScreen::MainMenu);

    const auto& waits = tags.terminal.waits();
    ASSERT_EQ(waits.size(), test.screens.size());
    for (std::size_t index = 0; index < waits.size(); ++index) {
        SCOPED_TRACE("screen " + std::to_string(index + 1));
        const ViewScreen& expected = test.screens[index];
        const ScreenModel& screen = waits[index].screen;
        EXPECT_FALSE(waits[index].limit) << "a prompt waits for a key";
        // The first line number is turned into an index from 0, and the last serves as the
        // exclusive end: 23 to 45 takes indexes 22 to 44, which is 23 lines.
        std::vector<std::string> picture(lines.begin() + expected.firstLine - 1, lines.begin() + expected.lastLine);
        // Guards the case table itself: the prompt must come right below the lines, so 23 lines
        // put it on row 24.
        ASSERT_EQ(static_cast<int>(picture.size()) + 1, expected.promptRow);
        for (int row = 1; row < expected.promptRow; ++row) EXPECT_TRUE(test::cellHasColour(screen, row, 1, 10));
        if (expected.pageFull) {
            picture.push_back(pageFull);
            EXPECT_TRUE(test::cellHasColour(screen, expected.promptRow, 21, 10));
        } else {
            picture.push_back(pressAnyKey);
            EXPECT_TRUE(test::cellHasColour(screen, expected.promptRow, 1, 12));
        }
        EXPECT_TRUE(test::screenShows(screen, picture));
    }
    // Every key was used, so the viewer did not stop waiting before the last expected screen.
    EXPECT_TRUE(tags.terminal.scriptDone());
    EXPECT_FALSE(tags.session.tagViewerHandle.isOpen());
    EXPECT_TRUE(tags.session.state.tagFile.isOpen());
    // The reopen after the viewing gives a tag file it finds empty the header line.
    const std::string after = bytes.empty() ? std::string(TagFileSession::headerLine) + "\r\n" : bytes;
    EXPECT_EQ(test::readBytes(TagFileSession::tagName), after);
}

// The first screen takes 22 lines and each later one 23, so the boundaries lie at 22 and 22 + 23 =
// 45. One line beyond a boundary turns the prompt into the page-full one and brings a further
// screen.
INSTANTIATE_TEST_SUITE_P(
    TagFiles, ViewScreens,
    ::testing::Values(ViewCase{"Empty", 0, {{1, 0, 1, false}}}, ViewCase{"HeaderAlone", 1, {{1, 1, 2, false}}},
                      // A last line that fills a screen gets no page-full prompt.
                      ViewCase{"FullFirstScreen", 22, {{1, 22, 23, false}}},
                      ViewCase{"OneBeyondTheFirstScreen", 23, {{1, 22, 23, true}, {23, 23, 2, false}}},
                      ViewCase{"FullSecondScreen", 45, {{1, 22, 23, true}, {23, 45, 24, false}}},
                      ViewCase{
                          "OneBeyondTheSecondScreen", 46, {{1, 22, 23, true}, {23, 45, 24, true}, {46, 46, 2, false}}}),
    test::caseName);

// A file's exact bytes and the single screen they must give.
struct RowsCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;  // from row 1, ending in the prompt's row
};

class ViewRows : public ::testing::TestWithParam<RowsCase> {
protected:
    TagFileSession tags;
};

TEST_P(ViewRows, ShowEachLineAsStored) {
    tags.open(GetParam().bytes);
    tags.pressKeys(1);
    EXPECT_EQ(viewTagFile(tags.session), NextScreen::MainMenu);
    ASSERT_EQ(tags.terminal.waits().size(), 1u);
    const ScreenModel& screen = tags.terminal.waits().back().screen;
    EXPECT_TRUE(test::screenShows(screen, GetParam().rows));
}

// Rows are 80 columns wide, so 100 characters fill one row and leave 20 for the next. The
// end-of-file character 1A must not appear as a line of its own.
INSTANTIATE_TEST_SUITE_P(
    Lines, ViewRows,
    ::testing::Values(
        RowsCase{"EmptyLineInside", "HEADER\r\n\r\nLAST.ZIP\r\n", {"HEADER", "", "LAST.ZIP", pressAnyKey}},
        RowsCase{"LongLineContinuesOnTheNextRow",
                 "HEADER\r\n" + std::string(100, 'a') + "\r\nLAST.ZIP\r\n",
                 {"HEADER", std::string(80, 'a'), std::string(20, 'a'), "LAST.ZIP", pressAnyKey}},
        // A tag that never finished, cut off when the file was opened.
        RowsCase{"UnfinishedLastLine", "HEADER\r\nLAST.ZIP", {"HEADER", pressAnyKey}},
        RowsCase{"EndOfFileMarker", "HEADER\r\nLAST.ZIP\r\n\x1a", {"HEADER", "LAST.ZIP", pressAnyKey}}),
    test::caseName);

class ViewLongLines : public ::testing::TestWithParam<test::LongLineCase> {
protected:
    TagFileSession tags;
};

// Every row of every line is on screen at one wait, in order, and no line
// scrolls off the top before the viewer waits.
TEST_P(ViewLongLines, ShowEveryRowAtAWaitWithNoneScrolledAway) {
    const test::LongLineCase& test = GetParam();
    const std::vector<std::string> lines = test::longTagLines(test.lengths);
    const std::string bytes = test::tagFileBytes(lines);
    tags.open(bytes);
    tags.pressKeys(static_cast<int>(test.screenfuls.size()));

    EXPECT_EQ(viewTagFile(tags.session), NextScreen::MainMenu);

    const std::vector<std::string> rows = test::rowsOf(lines);
    const auto& waits = tags.terminal.waits();
    ASSERT_EQ(waits.size(), test.screenfuls.size());
    // Moves through the rows of all screens without being reset, so a row that is repeated or left
    // out shifts the pictures after it and fails the comparison.
    auto next = rows.begin();
    for (std::size_t index = 0; index < waits.size(); ++index) {
        SCOPED_TRACE("screen " + std::to_string(index + 1));
        const test::ViewerScreenful& expected = test.screenfuls[index];
        // Checked before the range is copied, as a table that asks for too many rows would run
        // past the end.
        ASSERT_LE(expected.rows, rows.end() - next);
        std::vector<std::string> picture(next, next + expected.rows);
        next += expected.rows;
        picture.push_back(expected.pageFull ? pageFull : pressAnyKey);
        EXPECT_TRUE(test::screenShows(waits[index].screen, picture));
    }
    EXPECT_EQ(next, rows.end()) << "rows never shown at a wait";
    EXPECT_EQ(test::readBytes(TagFileSession::tagName), bytes);
}

INSTANTIATE_TEST_SUITE_P(TagFiles, ViewLongLines, ::testing::ValuesIn(test::longLineCases()), test::caseName);

class ViewTagFile : public ::testing::Test {
protected:
    TagFileSession tags;
};

TEST_F(ViewTagFile, TwiceGivesTheSameScreens) {
    tags.open(numberedTagFile(46));
    // 46 lines take three screens of 22, 23 and 1 lines, so two viewings need six keys.
    tags.pressKeys(6);
    viewTagFile(tags.session);
    viewTagFile(tags.session);
    const auto& waits = tags.terminal.waits();
    ASSERT_EQ(waits.size(), 6u);
    for (std::size_t index = 0; index < 3; ++index) {
        // Screen n of the first viewing against screen n of the second, three waits later.
        EXPECT_TRUE(test::sameScreen(waits[index].screen, waits[index + 3].screen)) << "screen " << index + 1;
    }
}

TEST_F(ViewTagFile, LinesTaggedBeforeAndAfterGoToTheSameFile) {
    const std::string header = std::string(TagFileSession::headerLine) + "\r\n";
    tags.open(header);
    tags.tag("FIRST.ZIP  Tagged before");
    tags.pressKeys(1);
    viewTagFile(tags.session);
    EXPECT_EQ(rowFrom(tags.terminal.waits().back().screen, 2), "FIRST.ZIP  Tagged before");

    // Tagging must still work after a viewing, which means the file has been opened for appending
    // again; the bytes show both tags in order.
    tags.tag("SECOND.ZIP  Tagged after");
    EXPECT_EQ(test::readBytes(TagFileSession::tagName),
              header + "FIRST.ZIP  Tagged before\r\nSECOND.ZIP  Tagged after\r\n");
    tags.pressKeys(1);
    viewTagFile(tags.session);
    const ScreenModel& screen = tags.terminal.waits().back().screen;
    EXPECT_EQ(rowFrom(screen, 3), "SECOND.ZIP  Tagged after");
    EXPECT_EQ(rowFrom(screen, 4), pressAnyKey);
}

TEST_F(ViewTagFile, MissingTagFileFailsWithoutAMessageOrAnOpenHandle) {
    tags.open("");
    // The session's own handle was opened before the removal, so the failure has to come from the
    // viewer opening the file by its name.
    std::filesystem::remove(TagFileSession::tagName);
    EXPECT_THROW(viewTagFile(tags.session), FileError);
    EXPECT_FALSE(tags.session.tagViewerHandle.isOpen());
    // The failure comes before anything is drawn; showing a message is left to the caller.
    EXPECT_TRUE(tags.terminal.frames().empty());
}

TEST_F(ViewTagFile, ReadingHandleIsClosedWhenTheRunEndsAtAPageFullPrompt) {
    // 23 lines are one more than the first screen holds and no key is queued. The viewer therefore
    // stops at the page-full prompt, and ScriptEnded passes through it while its reading handle is
    // open.
    tags.open(numberedTagFile(23));
    EXPECT_THROW(viewTagFile(tags.session), ScriptEnded);
    EXPECT_FALSE(tags.session.tagViewerHandle.isOpen());
}

}  // namespace
}  // namespace kelpin
