/*
 * Drives the list viewer with scripted answers on a virtual clock and checks the rows and colours
 * it draws, the bytes it leaves in the tag file and the screen it hands over to next. The fixture
 * puts a list and a tag file holding just the header into a temporary directory, and opens both in
 * a session. A test then queues its answers, calls the viewer, and looks at the final screen, the
 * recorded frames and the tag file. The files have to be opened and the answers queued before the
 * viewer is called. The last test goes through the whole program instead, from the file name
 * prompt on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "screens/browse/page_viewer.h"
#include "screens/browse/view_and_tag.h"
#include "screens/closing_screen.h"
#include "state/text.h"
#include "support/case_name.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/screen_assertions.h"
#include "support/tag_file_header.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::PrintTo;
using test::ProgramRun;
using test::readBytes;
using test::rowIs;
using test::writeBytes;

const std::string header = test::tagFileHeader("LIST.TXT");
const std::string promptLine{pageChoicesLine};
const std::string question = std::string(pageQuestion) + "? ";
constexpr Millis pauseMillis = 2000;
// What the script lets pass after each tag: longer than the pause, so every
// pause has to end by itself after its two seconds.
constexpr Millis tagIdleMillis = 5000;

// With a two-digit number the text is 42 characters long, so it fits the buffer and, behind its
// two-character label, a row of the page without being cut. The number stands in it twice, which
// makes a wrong line show up in any comparison.
std::string listLine(int number) {
    char text[64];
    std::snprintf(text, sizeof text, "FILE%02d.ZIP   Description of file number %d", number, number);
    return text;
}

std::vector<std::string> numberedLines(int count) {
    std::vector<std::string> lines;
    for (int number = 1; number <= count; ++number) lines.push_back(listLine(number));
    return lines;
}

// The tag file as the fixture made it, followed by the given lines.
std::string tagFileWith(const std::vector<std::string>& lines) {
    std::string bytes = header;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// The page of `count` list lines from line `first` on, then the prompt line and
// the question with the typed answer.
void expectPage(const ScreenModel& screen, int first, int count, const std::string& typed) {
    for (int row = 1; row <= count; ++row) {
        const std::string label{static_cast<char>('A' + row - 1), ' '};
        EXPECT_TRUE(rowIs(screen, row, label + listLine(first + row - 1), 10));
    }
    // The prompt and the question follow the last list line directly: on rows 21 and 22 for a full
    // page of 20, on rows 6 and 7 for a page of 5.
    EXPECT_TRUE(rowIs(screen, count + 1, promptLine, 11));
    EXPECT_TRUE(rowIs(screen, count + 2, question + typed, 11));
}

void expectBlankFrom(const ScreenModel& screen, int firstRow) {
    for (int row = firstRow; row <= screenRows; ++row) EXPECT_EQ(screen.rowText(row), spaces(80)) << "row " << row;
}

class ViewAndTag : public ::testing::Test {
protected:
    // An empty vector makes a list file of zero bytes, not one with an empty line. The session
    // gets the header without its last two bytes, while the tag file on disk holds it whole.
    void openList(const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& line : lines) bytes += line + "\r\n";
        writeBytes("LIST.TXT", bytes);
        writeBytes("LIST.TAG", header);
        program.openFiles("LIST.TXT", "LIST.TAG", header.substr(0, header.size() - 2));
    }
    // Each answer goes to the tag action; its pause runs out by itself.
    void scriptTags(const std::vector<std::string>& answers) {
        // The first answer comes at time 0 and each further one 5000 ms later, so with no waits
        // scripted before them the pauses end at 2000, 7000 and so on.
        for (const std::string& answer : answers) terminal().line(answer).idle(tagIdleMillis);
    }
    // Whether the screen was presented at that virtual time: each tag's pause
    // ends two seconds after it began, and the page drawn again is presented then.
    bool presentedAt(Millis at) const {
        const auto& frames = program.terminal.frames();
        return std::any_of(frames.begin(), frames.end(), [at](const auto& frame) { return frame.at == at; });
    }
    NextScreen view() { return viewAndTagList(program.session); }

    ScriptedTerminal& terminal() { return program.terminal; }
    const ScreenModel& screen() const { return program.console.screen(); }
    // The screen as presented last before virtual time `at`: with tags at time
    // 0, the frame before 2000 ms is the one drawn as the first pause began.
    const ScreenModel& lastFrameBefore(Millis at) const {
        // The loop runs on to the end instead of stopping at the first match, so the latest frame
        // before `at` wins. The comparison is strict because the page drawn again carries exactly
        // the time at which the pause ends.
        const ScreenModel* found = nullptr;
        for (const auto& frame : program.terminal.frames()) {
            if (frame.at < at) found = &frame.screen;
        }
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // recorded here, and the empty model below keeps the caller from following a null pointer.
        EXPECT_NE(found, nullptr);
        static const ScreenModel none;
        return found ? *found : none;
    }

    // Declared before the program, so the directory is in place when the program is built, and the
    // program is destroyed before it.
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    ProgramRun program;
};

// The expected page is given by the number of the list line in row 1, counted from 1, and by how
// many lines are shown.
struct PageCase {
    const char* name;
    int listSize;
    std::vector<std::string> answers;  // the last one leaves the page shown
    int firstLine;
    int lineCount;
};

class ViewAndTagPages : public ViewAndTag, public ::testing::WithParamInterface<PageCase> {};

// The row below the question is checked twice over: it has to be blank, and the cursor has to
// stand at its start, on row 23 after a full page. The tag file is compared as well, since turning
// pages must not write to it.
TEST_P(ViewAndTagPages, ShowEachLineUnderItsLetterThenThePromptAndTheQuestion) {
    const PageCase& page = GetParam();
    openList(numberedLines(page.listSize));
    for (const std::string& answer : page.answers) terminal().line(answer);
    EXPECT_EQ(view(), NextScreen::MainMenu);
    expectPage(screen(), page.firstLine, page.lineCount, page.answers.back());
    expectBlankFrom(screen(), page.lineCount + 3);
    EXPECT_EQ(screen().cursorRow(), page.lineCount + 3);
    EXPECT_EQ(screen().cursorColumn(), 1);
    EXPECT_TRUE(terminal().beeps().empty());
    EXPECT_EQ(readBytes("LIST.TAG"), header);
}

// Pages hold 20 lines, so one Y on 45 lines shows 21 to 40 and a second Y the last five, 41 to 45.
// A list of exactly 20 still shows its page and asks before it ends.
INSTANTIATE_TEST_SUITE_P(Lists, ViewAndTagPages,
                         ::testing::Values(PageCase{"FirstOf45", 45, {"X"}, 1, 20},
                                           PageCase{"SecondOf45", 45, {"Y", "X"}, 21, 20},
                                           PageCase{"ShortLastOf45", 45, {"Y", "Y", "X"}, 41, 5},
                                           PageCase{"LowerCaseYAndX", 45, {"y", "x"}, 21, 20},
                                           PageCase{"Exactly20", 20, {"X"}, 1, 20},
                                           PageCase{"OneLine", 1, {"X"}, 1, 1}),
                         test::caseName);

// `pagesBeforeEnd` is the number of Y answers needed to run off the list, one for each page shown.
struct EndCase {
    const char* name;
    int listSize;
    int pagesBeforeEnd;
};

class ViewAndTagEnd : public ViewAndTag, public ::testing::WithParamInterface<EndCase> {};

// The script holds no answer beyond those Y answers and must be used up, so an extra question or a
// skipped page would both be noticed. The viewer leaves a cleared screen in colour 10 for what
// comes next.
TEST_P(ViewAndTagEnd, AskingForAPagePastTheLastLineLeadsToTheClosingScreen) {
    const EndCase& end = GetParam();
    openList(numberedLines(end.listSize));
    for (int page = 0; page < end.pagesBeforeEnd; ++page) terminal().line("Y");
    EXPECT_EQ(view(), NextScreen::Closing);
    EXPECT_TRUE(terminal().scriptDone());
    expectBlankFrom(screen(), 1);
    EXPECT_EQ(screen().foreground(), 10);
    EXPECT_EQ(readBytes("LIST.TAG"), header);
}

// 45 lines make pages of 20, 20 and 5, so the third Y finds nothing left. 40 lines make two full
// pages, and no empty third page may appear.
INSTANTIATE_TEST_SUITE_P(Lists, ViewAndTagEnd,
                         ::testing::Values(EndCase{"Empty", 0, 0}, EndCase{"OneLine", 1, 1},
                                           EndCase{"Exactly20", 20, 1}, EndCase{"Exactly40", 40, 2},
                                           EndCase{"FortyFive", 45, 3}),
                         test::caseName);

TEST_F(ViewAndTag, EmptyListIsClosedWithoutEverAsking) {
    openList({});
    EXPECT_EQ(view(), NextScreen::Closing);
    EXPECT_TRUE(terminal().frames().empty());
}

// `taggedLines` holds list line numbers in the order they must be appended; when it is empty, the
// tag file must still hold the header alone.
struct TagCase {
    const char* name;
    int listSize;
    std::vector<std::string> answers;
    std::vector<int> taggedLines;
};

class ViewAndTagTags : public ViewAndTag, public ::testing::WithParamInterface<TagCase> {};

TEST_P(ViewAndTagTags, AppendTheLinesOfTheAnsweredLettersInOrder) {
    const TagCase& tag = GetParam();
    openList(numberedLines(tag.listSize));
    scriptTags(tag.answers);
    terminal().line("X");
    EXPECT_EQ(view(), NextScreen::MainMenu);
    std::vector<std::string> tagged;
    for (int number : tag.taggedLines) tagged.push_back(listLine(number));
    EXPECT_EQ(readBytes("LIST.TAG"), tagFileWith(tagged));
    EXPECT_TRUE(terminal().beeps().empty());
    for (std::size_t answer = 0; answer < tag.answers.size(); ++answer) {
        // A page must be presented at the end of each answer's pause, for answers that tag nothing
        // as well: the first at 2000 ms, a second one at 7000 ms.
        EXPECT_TRUE(presentedAt(static_cast<Millis>(answer) * tagIdleMillis + pauseMillis)) << "answer " << answer;
    }
    expectPage(screen(), 1, std::min(tag.listSize, 20), "X");
}

// T is the twentieth letter and so the last slot of a full page. Tagging the same letter twice
// appends its line twice, and the order in the file is that of the answers, not that of the list.
// With five lines, F would be the sixth slot.
INSTANTIATE_TEST_SUITE_P(Answers, ViewAndTagTags,
                         ::testing::Values(TagCase{"Letter", 45, {"B"}, {2}}, TagCase{"LowerCase", 45, {"b"}, {2}},
                                           TagCase{"BlanksAround", 45, {" c "}, {3}},
                                           TagCase{"LastLetter", 45, {"T"}, {20}},
                                           TagCase{"SameLetterTwice", 45, {"A", "A"}, {1, 1}},
                                           TagCase{"SeveralInTheOrderTagged", 45, {"C", "a", "T"}, {3, 1, 20}},
                                           TagCase{"NoLetterZ", 45, {"Z"}, {}}, TagCase{"NoLetterAB", 45, {"AB"}, {}},
                                           TagCase{"NoLetterYES", 45, {"YES"}, {}},
                                           TagCase{"NoLetterDigit", 45, {"1"}, {}},
                                           TagCase{"LetterOfASlotNeverFilled", 5, {"F"}, {}}),
                         test::caseName);

// On a full page the question stands on row 22, the very row that the tag action blanks, so the
// list rows are compared one by one here instead of with expectPage.
TEST_F(ViewAndTag, TagOnAFullPageBlanksTheQuestionRowAndShowsTheLineBelowDuringThePause) {
    openList(numberedLines(45));
    scriptTags({"D"});
    terminal().line("X");
    EXPECT_EQ(view(), NextScreen::MainMenu);
    const ScreenModel& pausing = lastFrameBefore(pauseMillis);
    for (int row = 1; row <= 20; ++row) {
        const std::string label{static_cast<char>('A' + row - 1), ' '};
        EXPECT_TRUE(rowIs(pausing, row, label + listLine(row), 10));
    }
    EXPECT_TRUE(rowIs(pausing, 21, promptLine, 11));
    EXPECT_TRUE(rowIs(pausing, 22, spaces(78), 12));
    EXPECT_TRUE(rowIs(pausing, 23, listLine(4), 12));
    EXPECT_EQ(readBytes("LIST.TAG"), tagFileWith({listLine(4)}));
}

TEST_F(ViewAndTag, TagOnTheShortLastPageStillUsesRows22And23) {
    openList(numberedLines(45));
    terminal().line("Y").line("Y");
    scriptTags({"C"});
    terminal().line("X");
    EXPECT_EQ(view(), NextScreen::MainMenu);
    const ScreenModel& pausing = lastFrameBefore(pauseMillis);
    expectPage(pausing, 41, 5, "C");
    EXPECT_EQ(pausing.rowText(8), spaces(80));
    EXPECT_TRUE(rowIs(pausing, 22, spaces(78), 12));
    // Columns 79 and 80 are left as the clear made them, like the untouched row above.
    for (int column : {79, 80}) {
        // The blanking covers 78 columns, so the last two cells must keep the colour they had,
        // which the matching cells of row 21 show.
        EXPECT_NE(pausing.cell(22, column).foreground, 12);
        EXPECT_EQ(pausing.cell(22, column), pausing.cell(21, column));
    }
    EXPECT_TRUE(rowIs(pausing, 23, listLine(43), 12));
    EXPECT_EQ(readBytes("LIST.TAG"), tagFileWith({listLine(43)}));
    expectPage(screen(), 41, 5, "X");
    expectBlankFrom(screen(), 8);
}

struct NoLetterCase {
    const char* name;
    int pagesForward;
    std::string answer;
    int firstLine;
    int lineCount;
};

class ViewAndTagNoLetter : public ViewAndTag, public ::testing::WithParamInterface<NoLetterCase> {};

// An answer that names no line shown still blanks row 22 and waits out the pause, but it puts
// nothing on row 23 and appends nothing.
TEST_P(ViewAndTagNoLetter, PassesThroughTheTagActionWritingNothing) {
    const NoLetterCase& answer = GetParam();
    openList(numberedLines(45));
    for (int page = 0; page < answer.pagesForward; ++page) terminal().line("Y");
    scriptTags({answer.answer});
    terminal().line("X");
    EXPECT_EQ(view(), NextScreen::MainMenu);
    const auto& frames = terminal().frames();
    const ScreenModel& pausing = lastFrameBefore(pauseMillis);
    EXPECT_TRUE(rowIs(pausing, 22, spaces(78), 12));
    EXPECT_EQ(pausing.rowText(23), spaces(80));
    // The page is drawn again just as the two seconds are over.
    const auto redrawn = std::find_if(frames.begin(), frames.end(), [](const auto& f) { return f.at > 0; });
    ASSERT_NE(redrawn, frames.end());
    EXPECT_EQ(redrawn->at, pauseMillis);
    // The typed answer is empty here because the X follows only at 5000 ms, well after this frame.
    expectPage(redrawn->screen, answer.firstLine, answer.lineCount, "");
    expectBlankFrom(redrawn->screen, answer.lineCount + 3);
    EXPECT_TRUE(terminal().beeps().empty());
    EXPECT_EQ(readBytes("LIST.TAG"), header);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ViewAndTagNoLetter,
    // On the short last page slot F still holds line 26 of the page before; it is not shown, so not tagged.
    ::testing::Values(NoLetterCase{"LetterPastTheShortLastPage", 2, "F", 41, 5},
                      NoLetterCase{"LastLetterPastTheShortLastPage", 2, "t", 41, 5}, NoLetterCase{"Z", 0, "Z", 1, 20},
                      NoLetterCase{"AB", 0, "AB", 1, 20}, NoLetterCase{"YES", 0, "YES", 1, 20},
                      NoLetterCase{"Digit", 0, "1", 1, 20},
                      // Blanks alone are an answer apart from Enter alone.
                      NoLetterCase{"Blanks", 0, "   ", 1, 20}),
    test::caseName);

// Enter alone is not passed to the tag action: it beeps once, and the X is answered straight
// afterwards.
TEST_F(ViewAndTag, EmptyAnswerBeepsAndDrawsThePageAgainWithoutPausingOrTouchingTheTagFile) {
    openList(numberedLines(45));
    terminal().line("").line("X");
    EXPECT_EQ(view(), NextScreen::MainMenu);
    ASSERT_EQ(terminal().beeps().size(), 1u);
    // The last frame still carries time 0, so no pause can have run before it.
    EXPECT_EQ(terminal().frames().back().at, 0);
    // Drawn again from row 1: the question is back on row 22, not on the row below the first one.
    expectPage(screen(), 1, 20, "X");
    expectBlankFrom(screen(), 23);
    EXPECT_EQ(readBytes("LIST.TAG"), header);
}

struct ReopenCase {
    const char* name;
    std::string answer;
    bool reopened;
    std::string newFileAfter;  // what the tag name names afterwards, when reopened
};

class ViewAndTagReopen : public ViewAndTag, public ::testing::WithParamInterface<ReopenCase> {};

// The tag file is renamed under its open handle: a tagged line goes to the
// file the tag name names, made anew with the header line, and so does a
// reopen; the renamed file keeps what it held.
TEST_P(ViewAndTagReopen, TagFileIsClosedAndOpenedAgainAfterEveryTagActionOnly) {
    const ReopenCase& reopen = GetParam();
    openList(numberedLines(45));
    // From here on the open handle and the tag name lead to different files, which makes it
    // visible whether the viewer opened the file by name again.
    std::filesystem::rename("LIST.TAG", "OLD.TAG");
    scriptTags({reopen.answer});
    terminal().line("X");
    EXPECT_EQ(view(), NextScreen::MainMenu);
    // After an empty answer the session still has the renamed file open, so the handle is closed
    // before either file is looked at.
    program.session.state.tagFile.close();
    EXPECT_EQ(readBytes("OLD.TAG"), header);
    EXPECT_EQ(std::filesystem::exists("LIST.TAG"), reopen.reopened);
    if (reopen.reopened) {
        EXPECT_EQ(readBytes("LIST.TAG"), reopen.newFileAfter);
    }
}

// Z tags nothing and yet leaves a new file with just the header, because the reopen happens after
// that answer too. For the empty answer no new file may exist, so its expected content is not
// compared.
INSTANTIATE_TEST_SUITE_P(Answers, ViewAndTagReopen,
                         ::testing::Values(ReopenCase{"Letter", "E", true, tagFileWith({listLine(5)})},
                                           ReopenCase{"NoLetter", "Z", true, header},
                                           ReopenCase{"Empty", "", false, ""}),
                         test::caseName);

// One list line in four forms: as it stands in the list, as cut to the page, and as spread over
// rows 23 and 24 during the pause.
struct LineShapeCase {
    const char* name;
    std::string line;
    std::string pageRow;  // row 1 of the page
    std::string row23;    // during the pause
    std::string row24;
};

class ViewAndTagLineShapes : public ViewAndTag, public ::testing::WithParamInterface<LineShapeCase> {};

// The second line, NEXT.ZIP, has to stay on row 2 under letter B, which shows that a long first
// line takes up a single slot and does not wrap on the page.
TEST_P(ViewAndTagLineShapes, PageCutsTheLineWhileTheTagShowsAndWritesItWhole) {
    const LineShapeCase& shape = GetParam();
    openList({shape.line, "NEXT.ZIP"});
    scriptTags({"A"});
    terminal().line("X");
    EXPECT_EQ(view(), NextScreen::MainMenu);
    const ScreenModel& pausing = lastFrameBefore(pauseMillis);
    EXPECT_TRUE(rowIs(pausing, 1, shape.pageRow, 10));
    EXPECT_TRUE(rowIs(pausing, 2, "B NEXT.ZIP", 10));
    EXPECT_TRUE(rowIs(pausing, 3, promptLine, 11));
    EXPECT_TRUE(rowIs(pausing, 23, shape.row23, 12));
    EXPECT_TRUE(rowIs(pausing, 24, shape.row24, 12));
    EXPECT_EQ(readBytes("LIST.TAG"), tagFileWith({shape.line}));
    EXPECT_TRUE(rowIs(screen(), 1, shape.pageRow, 10));
}

// Each character is its position modulo 10, so a text cut at the wrong place or missing a
// character no longer matches.
std::string digits(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + i % 10));
    return text;
}

// The label takes two of the 80 columns, so the page shows 78 characters. At 80 the line just
// fills row 23 and row 24 stays empty; at 100 the remaining 20 go to row 24. Blanks at either end
// are kept on the screen and in the file.
INSTANTIATE_TEST_SUITE_P(
    Lines, ViewAndTagLineShapes,
    ::testing::Values(LineShapeCase{"Empty", "", "A ", "", ""},
                      LineShapeCase{"Width78", digits(78), "A " + digits(78), digits(78), ""},
                      LineShapeCase{"Width80", digits(80), "A " + digits(78), digits(80), ""},
                      LineShapeCase{"Width100", digits(100), "A " + digits(78), digits(80), digits(100).substr(80)},
                      LineShapeCase{"LeadingAndTrailingBlanks", "  X.ZIP  ", "A   X.ZIP  ", "  X.ZIP  ", ""}),
    test::caseName);

TEST_F(ViewAndTag, TaggingDoesNotMoveTheListSoTheNextPageFollowsThePage) {
    openList(numberedLines(45));
    scriptTags({"C", "A"});
    terminal().line("Y").line("X");
    EXPECT_EQ(view(), NextScreen::MainMenu);
    expectPage(screen(), 21, 20, "X");
    EXPECT_EQ(readBytes("LIST.TAG"), tagFileWith({listLine(3), listLine(1)}));
}

TEST_F(ViewAndTag, AfterLeavingAndRewindingTheFirstPageComesAgain) {
    openList(numberedLines(45));
    terminal().line("Y").line("X");
    EXPECT_EQ(view(), NextScreen::MainMenu);
    program.session.state.listFile.rewind();
    scriptTags({"A"});
    terminal().line("X");
    EXPECT_EQ(view(), NextScreen::MainMenu);
    expectPage(screen(), 1, 20, "X");
    EXPECT_EQ(readBytes("LIST.TAG"), tagFileWith({listLine(1)}));
}

// The whole program: the menu's A opens the viewer, X goes back to the menu,
// and a page asked for past the end shows the closing screen.
TEST_F(ViewAndTag, RunsFromTheMainMenuToTheClosingScreen) {
    std::string list;
    for (const std::string& line : numberedLines(3)) list += line + "\r\n";
    // Only the list is written here, so LIST.TAG and its header have to come from the program
    // itself.
    writeBytes("LIST.TXT", list);
    // The name is typed in small letters although the file is LIST.TXT, and the expected tag file
    // carries the name in capitals.
    terminal().line("list.txt").line("a");
    scriptTags({"b"});
    // The viewer is opened a second time after the menu. Three lines make one page, so a single Y
    // already asks past the end.
    terminal().line("x").line("A").line("Y");
    EXPECT_TRUE(program.run());
    EXPECT_EQ(readBytes("LIST.TAG"), tagFileWith({listLine(2)}));
    EXPECT_NE(screen().rowText(10).find(closingThanks), std::string::npos);
}

}  // namespace
}  // namespace kelpin
