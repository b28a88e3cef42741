/*
 * Runs the list search on small made-up lists with scripted typing and checks its screens, the tag
 * file, the hit count and the place reached in the list. A test writes the list with openList,
 * queues the search string and the answers on the terminal, and only then calls search(), which
 * takes them in that order. The screens at the hit question come from the recorded frames, the
 * last one from the console. Positions count from one and name the byte after a line's end, so a
 * list read to its end stands at its length plus one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "console/colours.h"
#include "screens/browse/search_fixture.h"
#include "state/text.h"
#include "support/case_name.h"

namespace kelpin {
namespace {

using test::hitChoices;
using test::hitPrompt;
using test::PrintTo;
using test::rowIs;
using test::rowStartsWith;

// The colour tells which step wrote a row: blue the progress display, green the prompts, the hit's
// heading and its choices, white the hit line. The blanking of rows 7 and 8 and the end line set
// no colour of their own and take the last one set, so the tests expect them in either blue or
// green.
constexpr int blue = colour::lightBlue;
constexpr int green = colour::lightGreen;
constexpr int white = colour::brightWhite;
// Longer than the two-second pause after a tag, so that it runs out by itself.
constexpr Millis pastThePause = 5000;

const std::string prompt{searchPrompt};
// One line to pass over, one hit and one match without a period. With their CR LF they take 7, 22
// and 11 bytes, so the positions after them are 8, 30 and 41.
const std::string workedExample = "Games\r\nZIPPER.EXE  Archiver\r\nZip tools\r\n";

std::string blanks(std::size_t count) { return spaces(count); }

// The progress display's first row and the hit's heading, for ZIP in FILES.LST
// (a name that fits the row whatever the list's length).
std::string progress(std::int64_t position) {
    // The position also stands in for the list's length, which the search itself passes to the
    // heading.
    return progressHeading("FILES.LST", "ZIP", position) + numberText(position);
}
std::string found(std::int64_t position, std::int64_t count) { return hitHeading("ZIP", position, count); }

class Search : public test::SearchFixture {};

TEST_F(Search, WorkedExample) {
    openList(workedExample);
    ASSERT_EQ(workedExample.size(), 40u);
    // A single S is enough, since Zip tools must not be offered: a second question would find the
    // script empty and make search() return false.
    terminal.line("zip").line("S");
    ASSERT_TRUE(search());

    const std::vector<ScreenModel> questions = questionScreens();
    ASSERT_EQ(questions.size(), 1u);
    const ScreenModel& hit = questions[0];
    // Only a line passed over renews the progress display, so at the hit it still gives 8, the
    // position after Games, while the hit's own heading gives 30.
    EXPECT_TRUE(rowIs(hit, 1, progress(8), blue));
    EXPECT_TRUE(rowStartsWith(hit, 2, "Games" + blanks(30), blue));
    EXPECT_TRUE(rowIs(hit, 3, "", 0));
    EXPECT_TRUE(rowIs(hit, 4, found(30, 1), green));
    EXPECT_TRUE(rowStartsWith(hit, 5, "ZIPPER.EXE  Archiver" + blanks(35), white));
    EXPECT_TRUE(rowIs(hit, 7, hitChoices, green));
    EXPECT_TRUE(rowIs(hit, 8, hitPrompt, green));

    // Zip tools matches but names no file: passed over, the progress display
    // still shows Games.
    const ScreenModel& end = console.screen();
    EXPECT_TRUE(rowIs(end, 1, progress(8), blue));
    EXPECT_TRUE(rowIs(end, 4, found(30, 1), green));
    // The answer S goes straight on to the next line, which blanks rows 7 and 8 but leaves the hit
    // on rows 4 and 5. Printing the blanks of row 8 moves the cursor to row 9, where the end line
    // then lands.
    EXPECT_TRUE(rowStartsWith(end, 7, blanks(78), green));
    EXPECT_TRUE(rowStartsWith(end, 8, blanks(78), green));
    EXPECT_TRUE(rowIs(end, 9, searchEndLine, green));
    EXPECT_EQ(session.state.foundCount, 0);
    // The length of 40 plus one, which is how the search knows the end of the list.
    EXPECT_EQ(session.state.listFile.position(), 41);
    EXPECT_EQ(tagged(), "");
    // The pause after the end line runs its two seconds.
    EXPECT_EQ(terminal.frames().back().at + 2000, terminal.monotonicMillis());
}

TEST_F(Search, ClearsTheScreenAndAsksAgainInPlaceAfterAnEmptyString) {
    openList(workedExample);
    // Puts something on row 1 that the search has to clear; on a screen blank from the start the
    // checks of that row would prove nothing.
    console.moveTo(1, 1);
    console.printLine("left over from the main menu");
    terminal.line("").line("zip").line("Q");
    ASSERT_TRUE(search());

    const auto& frames = terminal.frames();
    ASSERT_GE(frames.size(), 2u);
    // The first wait for a key, and the first after the empty string.
    for (const ScreenModel* screen : {&frames[0].screen, &frames[1].screen}) {
        EXPECT_TRUE(rowIs(*screen, 1, "", 0));
        EXPECT_TRUE(rowIs(*screen, 10, prompt, green));
        EXPECT_TRUE(rowIs(*screen, 11, "", 0));
        // Both waits must find the cursor at the same place, so the second prompt is written over
        // the first and not below it.
        EXPECT_EQ(screen->cursorRow(), 10);
        EXPECT_EQ(screen->cursorColumn(), 33);
    }
    EXPECT_TRUE(terminal.beeps().empty());
    // Cleared once the string is accepted.
    const std::vector<ScreenModel> questions = questionScreens();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(rowIs(questions[0], 10, "", 0));
}

// Position 1 is already the length 0 plus one, so the search ends before it draws any progress.
// The end line therefore keeps the green of the search prompt.
TEST_F(Search, AnEmptyListEndsAtOnceInLightGreen) {
    openList("");
    terminal.line("zip");
    ASSERT_TRUE(search());
    const ScreenModel& end = console.screen();
    EXPECT_TRUE(rowIs(end, 1, "", 0));
    EXPECT_TRUE(rowIs(end, 2, "", 0));
    EXPECT_TRUE(rowIs(end, 9, searchEndLine, green));
    EXPECT_EQ(end.cursorRow(), 10);
    EXPECT_TRUE(questionScreens().empty());
}

TEST_F(Search, AListWithoutAMatchShowsTheByteAfterItsEndThenEndsInLightBlue) {
    openList("Games\r\nUtilities\r\n");
    terminal.line("zip");
    ASSERT_TRUE(search());
    const ScreenModel& end = console.screen();
    // Games takes 7 bytes and Utilities 11 with their line ends, so the last position is 1 + 18 =
    // 19. The progress display was the last to set a colour, which makes the end line blue.
    EXPECT_TRUE(rowIs(end, 1, progress(19), blue));
    EXPECT_TRUE(rowStartsWith(end, 2, "Utilities" + blanks(30), blue));
    EXPECT_TRUE(rowStartsWith(end, 7, blanks(78), blue));
    EXPECT_TRUE(rowStartsWith(end, 8, blanks(78), blue));
    EXPECT_TRUE(rowIs(end, 9, searchEndLine, blue));
    EXPECT_TRUE(questionScreens().empty());
}

TEST_F(Search, LineFeedsAloneEndLinesAtTheRightPositions) {
    openList("Games\nZIPPER.EXE  Archiver\nZip tools\n");
    terminal.line("zip").line("S");
    ASSERT_TRUE(search());
    const std::vector<ScreenModel> questions = questionScreens();
    ASSERT_EQ(questions.size(), 1u);
    // With one byte to end each line the positions are 1 + 6 = 7, then 7 + 21 = 28 and 28 + 10 =
    // 38, where CR LF would give 8, 30 and 41.
    EXPECT_TRUE(rowIs(questions[0], 1, progress(7), blue));
    EXPECT_TRUE(rowIs(questions[0], 4, found(28, 1), green));
    EXPECT_EQ(session.state.listFile.position(), 38);
    EXPECT_TRUE(rowIs(console.screen(), 9, searchEndLine, green));
}

struct HitCase {
    const char* name;
    std::string searchString;
    std::vector<std::string> lines;
    std::vector<std::string> hits;  // the lines offered, in order
};

std::vector<HitCase> hitCases() {
    // The period is character 2 and the match begins at character 64, so the limit of 12 must
    // apply to the period alone.
    const std::string farRight = "Z.Z" + std::string(60, '-') + "zip";
    return {
        {"LetterCase",
         "zip",
         {"ONE.ZIP  x", "TWO.EXE  Zip", "Games", "THREE.TXT zip", "FOUR.TXT zap"},
         {"ONE.ZIP  x", "TWO.EXE  Zip", "THREE.TXT zip"}},
        {"UpperCaseString", "ZIP", {"A.TXT  zip", "B.TXT  zIP"}, {"A.TXT  zip", "B.TXT  zIP"}},
        {"BytesAbove127MatchOnlyThemselves",
         "caf\xE9",
         {"A.TXT CAF\xC9", "B.TXT CAF\xE9", "C.TXT caf\xE9"},
         {"B.TXT CAF\xE9", "C.TXT caf\xE9"}},
        {"BlanksAlone", "   ", {"A.TXT  two", "B.TXT   three", "C.TXT    four"}, {"B.TXT   three", "C.TXT    four"}},
        {"TrailingBlank",
         "zip ",
         {"A.ZIP", "B.TXT zip", "C.TXT zip tools", "D.TXT ZIP  x"},
         {"C.TXT zip tools", "D.TXT ZIP  x"}},
        {"PeriodAtCharacter12Or13", "zip", {"ABCDEFGHIJKL.ZIP zip", "ABCDEFGHIJK.ZIP zip"}, {"ABCDEFGHIJK.ZIP zip"}},
        {"NoPeriod", "zip", {"Zip tools", "ZIPPER EXE"}, {}},
        {"ShortLineWithAPeriod", "zip", {"ZIP.Z", "zip."}, {"ZIP.Z", "zip."}},
        {"MatchFarRightOfThePeriod", "zip", {farRight}, {farRight}},
        {"PeriodInTheStringItself", ".zip", {"Get A.ZIP", "LONGNAMEHERE.ZIP"}, {"Get A.ZIP"}},
    };
}

// The position after the line and its CR LF, which a hit on it shows.
std::int64_t positionAfter(const std::vector<std::string>& lines, const std::string& line) {
    std::int64_t position = 1;
    for (const std::string& each : lines) {
        position += static_cast<std::int64_t>(each.size()) + 2;
        // Stops at the first line equal to the one sought, so the lines of a case must differ from
        // each other for a later hit to get its own position. For "ONE.ZIP  x" at the top of a
        // list the result is 1 + 10 + 2 = 13.
        if (each == line) break;
    }
    return position;
}

// The fixture is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class SearchHits : public test::SearchFixture, public ::testing::WithParamInterface<HitCase> {};

TEST_P(SearchHits, OfferEveryFileLineHoldingTheString) {
    const HitCase& c = GetParam();
    std::string bytes;
    for (const std::string& line : c.lines) bytes += line + "\r\n";
    openList(bytes);
    terminal.line(c.searchString);
    // One S for each expected hit. A surplus hit runs the script dry and fails search(), a missing
    // one shows in the number of questions.
    for (std::size_t i = 0; i < c.hits.size(); ++i) terminal.line("S");
    ASSERT_TRUE(search());

    const std::vector<ScreenModel> questions = questionScreens();
    ASSERT_EQ(questions.size(), c.hits.size());
    for (std::size_t i = 0; i < c.hits.size(); ++i) {
        // The line and its 35 blanks can be wider than the screen, as the 66 characters of the far
        // right match are, so only the 80 that row 5 holds are compared.
        EXPECT_TRUE(rowStartsWith(questions[i], 5, (c.hits[i] + blanks(35)).substr(0, 80), white)) << "hit " << i + 1;
        const std::int64_t count = static_cast<std::int64_t>(i) + 1;
        EXPECT_TRUE(
            rowIs(questions[i], 4, hitHeading(upper(c.searchString), positionAfter(c.lines, c.hits[i]), count), green));
    }
    // The text alone is checked, because the colour depends on the case: blue if a line was passed
    // over after the last hit, otherwise green.
    EXPECT_TRUE(console.screen().rowText(9).starts_with(searchEndLine));
}

INSTANTIATE_TEST_SUITE_P(Lists, SearchHits, ::testing::ValuesIn(hitCases()), test::caseName);

struct AnswerCase {
    const char* name;
    // Every answer but the last has to be empty, since any other decides the hit and the next
    // would go to the second one.
    std::vector<std::string> answers;  // to the first hit, until it is decided
    bool tags;
    bool quits;
};

class SearchAnswers : public test::SearchFixture, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SearchAnswers, DecideTheHit) {
    const AnswerCase& c = GetParam();
    openList("ONE.ZIP  first\r\nTWO.ZIP  second\r\n");
    terminal.line("zip");
    for (const std::string& answer : c.answers) terminal.line(answer);
    // The idle time lets the pause after a tag run out, so that S is left for the second hit.
    // After a quit both stay unused.
    terminal.idle(pastThePause).line("S");
    ASSERT_TRUE(search());

    EXPECT_EQ(tagged(), c.tags ? "ONE.ZIP  first\r\n" : "");
    const std::vector<ScreenModel> questions = questionScreens();
    // The question again after each empty answer, then the second hit unless quit.
    ASSERT_EQ(questions.size(), c.answers.size() + (c.quits ? 0 : 1));
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
        // The count stays at 1 however often the question comes back, because a hit is counted
        // before its first question and not at each one.
        EXPECT_TRUE(rowIs(questions[i], 4, found(17, 1), green));
        EXPECT_TRUE(rowStartsWith(questions[i], 5, "ONE.ZIP  first", white));
        EXPECT_TRUE(rowIs(questions[i], 7, hitChoices, green));
        EXPECT_TRUE(rowIs(questions[i], 8, hitPrompt, green));
    }
    if (c.quits) {
        // The idle time and the S are still waiting, which shows that the second hit was never
        // offered. The list stands at 17, just after the first line's 16 bytes.
        EXPECT_FALSE(terminal.scriptDone());
        EXPECT_EQ(session.state.listFile.position(), 17);
        EXPECT_TRUE(rowIs(console.screen(), 9, "", 0));
    } else {
        EXPECT_TRUE(rowIs(questions.back(), 4, found(34, 2), green));
        EXPECT_TRUE(rowIs(console.screen(), 9, searchEndLine, green));
    }
    EXPECT_EQ(session.state.foundCount, 0);
}

// Just S and Q, in either case, keep a hit out of the tag file. Any other answer that is not empty
// tags it, even the words Skip and Quit or blanks alone, while blanks around an S make no
// difference.
INSTANTIATE_TEST_SUITE_P(
    Answers, SearchAnswers,
    ::testing::Values(AnswerCase{"LowerT", {"t"}, true, false}, AnswerCase{"UpperT", {"T"}, true, false},
                      AnswerCase{"UpperS", {"S"}, false, false}, AnswerCase{"LowerS", {"s"}, false, false},
                      AnswerCase{"SWithBlanksAround", {" s "}, false, false}, AnswerCase{"LowerQ", {"q"}, false, true},
                      AnswerCase{"UpperQ", {"Q"}, false, true}, AnswerCase{"WordSkipTags", {"Skip"}, true, false},
                      AnswerCase{"WordQuitTags", {"Quit"}, true, false},
                      AnswerCase{"OtherLetterTags", {"x"}, true, false},
                      AnswerCase{"BlanksAloneTag", {"   "}, true, false},
                      AnswerCase{"EmptyAsksAgain", {"", "", "S"}, false, false},
                      AnswerCase{"EmptyThenQ", {"", "q"}, false, true}),
    test::caseName);

TEST_F(Search, TaggingShowsTheLineOnRow9ForTwoSecondsThenBlanksIt) {
    const std::string first = "ONE.ZIP  first";
    // 83 characters: row 9 takes 80 of them, ending in "and", and " on" goes to row 10. Blanking
    // 78 columns then leaves "nd" at the end of row 9.
    const std::string second = "TWO.ZIP  second, with a description long enough to reach past column eighty, and on";
    openList(first + "\r\n" + second + "\r\n");
    terminal.line("zip").line("T").idle(pastThePause).line("t").idle(pastThePause);
    ASSERT_TRUE(search());
    EXPECT_EQ(tagged(), first + "\r\n" + second + "\r\n");

    const ScreenModel* pause = lastScreenWith(9, first);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(rowStartsWith(*pause, 7, blanks(78), green));
    EXPECT_TRUE(rowStartsWith(*pause, 8, blanks(78), green));
    EXPECT_TRUE(rowIs(*pause, 9, first, green));
    EXPECT_EQ(pause->cursorRow(), 10);

    // Row 9 is blanked to column 78: columns 79 and 80 and the line's tail on
    // row 10 stay.
    const ScreenModel* longPause = lastScreenWith(9, second.substr(0, 80));
    ASSERT_NE(longPause, nullptr);
    EXPECT_TRUE(rowIs(*longPause, 10, second.substr(80), green));
    const ScreenModel& end = console.screen();
    EXPECT_TRUE(
        rowIs(end, 9, std::string(searchEndLine) + blanks(78 - searchEndLine.size()) + second.substr(78, 2), green));
    EXPECT_TRUE(rowIs(end, 10, second.substr(80), green));
}

TEST_F(Search, TheSameLineTaggedInTwoSearchesIsAppendedTwice) {
    openList("ONE.ZIP  first\r\n");
    terminal.line("zip").line("T").idle(pastThePause).line("one").line("T").idle(pastThePause);
    ASSERT_TRUE(search());
    // The first search leaves the list at its end, where a second would stop at once without a
    // hit.
    session.state.listFile.rewind();
    ASSERT_TRUE(search());
    EXPECT_EQ(tagged(), "ONE.ZIP  first\r\nONE.ZIP  first\r\n");
}

struct CountCase {
    const char* name;
    std::vector<std::string> firstSearch;  // the string and the answers
};

class SearchCount : public test::SearchFixture, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SearchCount, StartsAgainFromOneAfterASearchEnds) {
    openList("ONE.ZIP  first\r\nTWO.ZIP  second\r\n");
    for (const std::string& keys : GetParam().firstSearch) terminal.line(keys);
    ASSERT_TRUE(search());
    EXPECT_EQ(session.state.foundCount, 0);

    session.state.listFile.rewind();
    terminal.line("zip").line("Q");
    ASSERT_TRUE(search());
    // The frames of both searches are kept in one list, so the last question is the one of the
    // second search.
    const std::vector<ScreenModel> questions = questionScreens();
    EXPECT_TRUE(rowIs(questions.back(), 4, found(17, 1), green));
}

INSTANTIATE_TEST_SUITE_P(Ends, SearchCount,
                         ::testing::Values(CountCase{"AfterQ", {"zip", "S", "Q"}},
                                           CountCase{"AfterTheEndOfTheList", {"zip", "S", "S"}}),
                         test::caseName);

TEST_F(Search, ACountLeftStandingGoesOnPastSixteenBits) {
    openList("ONE.ZIP  first\r\n");
    // The search sets the count to zero when it ends, not when it starts, so the first hit here
    // becomes 32767 + 1 = 32768.
    session.state.foundCount = 32767;
    terminal.line("zip").line("S");
    ASSERT_TRUE(search());
    EXPECT_TRUE(rowIs(questionScreens().at(0), 4, found(17, 32768), green));
}

TEST_F(Search, LongTextsWrapOntoTheNextRowsAndLaterWritesOverwriteThem) {
    std::string longer;
    // Numbered words make each stretch of the line different, so a piece drawn at the wrong column
    // cannot pass for the right one. The loop reaches at least 150 characters and the resize only
    // cuts.
    for (int i = 0; longer.size() < 150; ++i) longer += "word" + std::to_string(i) + " ";
    longer.resize(150);
    const std::string hitLine = "HIT.ZIP  " + std::string(100, '#');
    openList(longer + "\r\nab\r\n" + hitLine + "\r\n");
    terminal.line("zip").line("S");
    ASSERT_TRUE(search());

    const std::vector<ScreenModel> questions = questionScreens();
    ASSERT_EQ(questions.size(), 1u);
    const ScreenModel& hit = questions[0];
    // The three lines take 152, 4 and 111 bytes, so the position is 157 after "ab" and 268 after
    // the hit.
    EXPECT_TRUE(rowIs(hit, 1, progress(157), blue));
    // "ab" and its 30 blanks over the longer line, whose rest stays in view.
    EXPECT_TRUE(rowIs(hit, 2, "ab" + blanks(30) + longer.substr(32, 48), blue));
    EXPECT_TRUE(rowStartsWith(hit, 3, longer.substr(80, 70) + blanks(10), blue));
    // The hit display over the 30 blanks' last cells on row 4.
    EXPECT_TRUE(rowIs(hit, 4, found(268, 1), green));
    // The hit line fills row 5 and goes on into row 6; its blanks end there.
    EXPECT_TRUE(rowIs(hit, 5, hitLine.substr(0, 80), white));
    // The hit line has 9 + 100 = 109 characters, of which 29 are left for row 6, followed by the
    // 35 blanks.
    EXPECT_TRUE(rowStartsWith(hit, 6, hitLine.substr(80) + blanks(35), white));
    EXPECT_TRUE(rowIs(hit, 7, hitChoices, green));
}

struct ListNameCase {
    const char* name;
    std::size_t length;  // of the list's name
    test::NameShown shown;
};

class SearchOnListName : public test::SearchFixture, public ::testing::WithParamInterface<ListNameCase> {};

// The heading and the position after it keep to row 1, the list's name
// giving up its start where the row cannot hold it whole, so that the line
// passed over stays on row 2. The list's 38 bytes take two digits.
TEST_P(SearchOnListName, IsShortenedSoThatTheHeadingKeepsToItsRow) {
    const std::string list = "Games and such\r\nZIPPER.EXE  Archiver\r\n";
    // The search under the short name runs first, in the fixture's own session, and its screen is
    // the model for the one under the long name.
    openList(list);
    terminal.line("zip").line("Q");
    ASSERT_TRUE(search());
    // "/FILES.LST" is 10 characters, so a length of 47 gives a directory name of 37 letters. The
    // directory has to exist before the list and its tag file can be written into it.
    const std::string listName = std::string(GetParam().length - 10, 'D') + "/FILES.LST";
    std::filesystem::create_directory(listName.substr(0, listName.size() - 10));
    test::writeBytes(listName, list);
    test::writeBytes(listName.substr(0, listName.size() - 4) + ".TAG", test::searchHeader);
    // A second program with its own terminal and session, so the frames of the first search stay
    // apart for the comparison.
    test::ProgramRun named;
    named.openFiles(listName, listName.substr(0, listName.size() - 4) + ".TAG");
    named.terminal.line("zip").line("Q");
    EXPECT_EQ(searchList(named.session), NextScreen::MainMenu);

    const ScreenModel& plainHit = *lastFrameShowing(test::hitPrompt);
    const ScreenModel& namedHit = *named.lastFrameShowing(test::hitPrompt);
    EXPECT_TRUE(test::showsNameInRow(plainHit, "FILES.LST", namedHit, listName, 1, GetParam().shown));
    // A heading that ran over its row would write into row 2, so the rows below must match those
    // under the short name exactly.
    for (int row = 2; row <= 9; ++row) EXPECT_EQ(test::rowFrom(namedHit, row), test::rowFrom(plainHit, row)) << row;
}

// The row holds names of 47 characters.
INSTANTIATE_TEST_SUITE_P(Names, SearchOnListName,
                         ::testing::Values(ListNameCase{"of47Characters", 47, test::NameShown::Whole},
                                           ListNameCase{"of48Characters", 48, test::NameShown::Shortened},
                                           ListNameCase{"of110Characters", 110, test::NameShown::Shortened}),
                         test::caseName);

}  // namespace
}  // namespace kelpin
