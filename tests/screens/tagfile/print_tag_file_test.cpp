#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/file_error.h"
#include "screens/closing_screen.h"
#include "screens/not_found.h"
#include "screens/tagfile/erase_tag_file.h"
#include "screens/tagfile/print_tag_file.h"
#include "screens/tagfile/tag_file_fixture.h"
#include "screens/tagfile/view_tag_file.h"
#include "state/text.h"
#include "support/case_name.h"
#include "support/file_bytes.h"
#include "support/screen_assertions.h"
#include "support/stand_in_lp.h"

namespace kelpin {
namespace {

using test::numberedTagFile;
using test::PrintTo;
using test::readBytes;
using test::rowFrom;
using test::StandInLp;
using test::TagFileSession;

// 22 spaces put the message in column 23, the column whose colour is checked below.
const std::string failureText = spaces(22) + std::string(printerFailureLine);

// Far more than a pipe holds, so a printer that stops reading fails a write.
const std::string longTagFile = numberedTagFile(4000);

// The bytes stored and the bytes the printer must get; they differ only where the stored lines end
// in a bare LF.
struct PrintCase {
    const char* name;
    std::string tagBytes;
    std::string printed;
};

class PrintSuccess : public ::testing::TestWithParam<PrintCase> {
protected:
    TagFileSession tags;
    StandInLp printer{StandInLp::Behaviour::Prints};
};

TEST_P(PrintSuccess, SendsEachLineWithCrLfAndNothingElse) {
    tags.open(GetParam().tagBytes);
    tags.console.printLine("The menu as it stood");
    // A copy taken before printing, since the console's own screen goes on changing.
    const ScreenModel before = tags.console.screen();

    EXPECT_EQ(printTagFile(tags.session), NextScreen::MainMenu);

    EXPECT_EQ(printer.received(), GetParam().printed);
    EXPECT_EQ(printer.arguments(), "-s\n-t\nFILES.TAG\n");
    EXPECT_TRUE(test::sameScreen(tags.console.screen(), before));
    // Nothing changes on the screen; it is drawn once more in full afterwards.
    ASSERT_EQ(tags.terminal.frames().size(), 1u);
    EXPECT_TRUE(test::sameScreen(tags.terminal.frames()[0].screen, before));
    EXPECT_EQ(tags.terminal.wholeRedraws(), 1);
    // Success must not leave the printer's route behind, or a later failure elsewhere would lead
    // to the printer's failure screen.
    EXPECT_EQ(tags.session.state.failureRoute, FailureRoute::NotFound);
    EXPECT_FALSE(tags.session.printReader.isOpen());
    EXPECT_FALSE(tags.session.printerHandle.isOpen());
    EXPECT_TRUE(tags.session.state.tagFile.isOpen());
    EXPECT_EQ(readBytes(TagFileSession::tagName), GetParam().tagBytes);
}

INSTANTIATE_TEST_SUITE_P(TagFiles, PrintSuccess,
                         ::testing::Values(PrintCase{"SeveralLines", numberedTagFile(5), numberedTagFile(5)},
                                           PrintCase{"HeaderAlone", numberedTagFile(1), numberedTagFile(1)},
                                           PrintCase{"EmptyLineInside", "HEADER\r\n\r\nLAST.ZIP\r\n",
                                                     "HEADER\r\n\r\nLAST.ZIP\r\n"},
                                           PrintCase{"LineFeedEnds", "HEADER\nLAST.ZIP\n", "HEADER\r\nLAST.ZIP\r\n"}),
                         test::caseName);

// A read position or handle left over from the first job would make the second one short or empty.
TEST(PrintTwice, SendsTheWholeTagFileTwice) {
    TagFileSession tags;
    StandInLp printer(StandInLp::Behaviour::Prints);
    tags.open(numberedTagFile(3));
    // Each print is one job of the stand-in, which keeps the latest.
    for (int job = 1; job <= 2; ++job) {
        printTagFile(tags.session);
        EXPECT_EQ(printer.received(), numberedTagFile(3)) << "job " << job;
    }
    EXPECT_EQ(readBytes(TagFileSession::tagName), numberedTagFile(3));
}

// One way for lp to fail, the tag file it is given and, where set, the time after which Enter cuts
// the pause short.
struct FailureCase {
    const char* name;
    StandInLp::Behaviour lp;
    std::string tagBytes;
    std::optional<Millis> keyAfter;  // Enter pressed during the failure screen
};

class PrintFailure : public ::testing::TestWithParam<FailureCase> {
protected:
    TagFileSession tags;
};

TEST_P(PrintFailure, ShowsTheFailureScreenAndTheTagFileGoesOn) {
    const FailureCase& failure = GetParam();
    tags.open(failure.tagBytes);
    StandInLp printer(failure.lp);

    EXPECT_THROW(printTagFile(tags.session), FileError);
    // The exception leaves the route at Printer; showPrinterFailure resets it, which is checked
    // further down.
    EXPECT_EQ(tags.session.state.failureRoute, FailureRoute::Printer);

    // Enter only ends the pause; another key would start the next answer.
    if (failure.keyAfter) tags.terminal.idle(*failure.keyAfter).type("\r");
    EXPECT_EQ(showPrinterFailure(tags.session), NextScreen::MainMenu);

    ASSERT_EQ(tags.terminal.waits().size(), 1u);
    const test::WaitingTerminal::Wait& wait = tags.terminal.waits()[0];
    EXPECT_EQ(wait.limit, std::optional<Millis>(3000));
    // With a key after 1000 ms the pause lasts 1000, without one the whole limit of 3000.
    EXPECT_EQ(tags.terminal.monotonicMillis() - wait.at, failure.keyAfter.value_or(3000));
    EXPECT_TRUE(tags.terminal.scriptDone());
    std::vector<std::string> picture(10);
    picture[9] = failureText;
    EXPECT_TRUE(test::screenShows(wait.screen, picture));
    EXPECT_TRUE(test::cellHasColour(wait.screen, 10, 23, 12));

    // A tag file without data starts no job at all.
    if (failure.tagBytes.empty()) {
        EXPECT_EQ(printer.pid(), std::nullopt);
    }
    // Whatever the spooler did, the failure screen is drawn in full.
    EXPECT_EQ(tags.terminal.wholeRedraws(), 1);
    EXPECT_FALSE(tags.session.printReader.isOpen());
    EXPECT_FALSE(tags.session.printerHandle.isOpen());
    EXPECT_EQ(tags.session.state.failureRoute, FailureRoute::NotFound);

    // The same tag file takes a tag, shows it last, and is erased.
    EXPECT_EQ(readBytes(TagFileSession::tagName), failure.tagBytes);
    tags.tag("AFTER.ZIP  Tagged after the failure");
    EXPECT_EQ(readBytes(TagFileSession::tagName), failure.tagBytes + "AFTER.ZIP  Tagged after the failure\r\n");
    // The longest file has 4000 lines and the new tag. With 22 lines on the first screen and 23 on
    // each later one, that takes 1 + 3979 / 23 = 174 screens.
    tags.pressKeys(200);  // enough for every screen of the longest tag file
    viewTagFile(tags.session);
    const ScreenModel& lastScreen = tags.terminal.waits().back().screen;
    // The cursor stands on the row below the prompt, so counting back from it finds the last two
    // lines whatever the length of the file.
    EXPECT_EQ(rowFrom(lastScreen, lastScreen.cursorRow() - 1), tagFileEndLine);
    EXPECT_EQ(rowFrom(lastScreen, lastScreen.cursorRow() - 2), "AFTER.ZIP  Tagged after the failure");
    // Keys left over from the viewing can only shorten the pause; the erasing is judged by the
    // bytes on disk.
    eraseTagFile(tags.session);
    EXPECT_EQ(readBytes(TagFileSession::tagName), std::string(TagFileSession::headerLine) + "\r\n");
}

// Three lines fit into a pipe, so a failing lp need not disturb any write and its exit status has
// to count. The long file is for printers that go away while lines are still being sent.
INSTANTIATE_TEST_SUITE_P(
    Printers, PrintFailure,
    ::testing::Values(
        // The first read is past the end, so nothing reaches the printer.
        FailureCase{"EmptyTagFileAndAKeyEndsTheWait", StandInLp::Behaviour::Prints, "", 1000},
        FailureCase{"LpExitsNonZero", StandInLp::Behaviour::Fails, numberedTagFile(3), std::nullopt},
        FailureCase{"LpMissing", StandInLp::Behaviour::Missing, numberedTagFile(3), std::nullopt},
        FailureCase{"LpKilled", StandInLp::Behaviour::IsKilled, longTagFile, std::nullopt},
        FailureCase{"LpStopsReadingMidStream", StandInLp::Behaviour::StopsEarly, longTagFile, std::nullopt}),
    test::caseName);

TEST(PrintAfterFailure, StartsAgainAtTheFirstLine) {
    TagFileSession tags;
    tags.open(longTagFile);
    {
        StandInLp dying(StandInLp::Behaviour::StopsEarly);
        EXPECT_THROW(printTagFile(tags.session), FileError);
        // Longer than the 3000 ms of the failure screen, which therefore ends by itself.
        tags.terminal.idle(5000);
        showPrinterFailure(tags.session);
    }
    StandInLp printer(StandInLp::Behaviour::Prints);
    EXPECT_EQ(printTagFile(tags.session), NextScreen::MainMenu);
    // The whole file, not just the part after the point where the first job broke off.
    EXPECT_EQ(printer.received(), longTagFile);
}

// Through the screen loop: once a print command has failed, a failure
// elsewhere is the not-found screen's again.
TEST(PrintFailureInTheProgram, LeavesLaterFailuresToTheNotFoundScreen) {
    TagFileSession tags;
    test::writeBytes(TagFileSession::listName, TagFileSession::listBytes);
    test::writeBytes(TagFileSession::tagName, numberedTagFile(2));
    StandInLp missing(StandInLp::Behaviour::Missing);
    // Removes the tag file while the printer's failure is on screen, so that the next command
    // fails for a reason that has nothing to do with printing.
    tags.terminal.whenShown(std::string(printerFailureLine), [] { std::filesystem::remove(TagFileSession::tagName); });
    // The d command fails at the missing lp, and 5000 ms outlast its failure screen. The c command
    // then meets the removed tag file, and x quits at the question that follows.
    tags.terminal.line("files.lst").line("d").idle(5000).line("c").idle(1000).line("x");

    EXPECT_TRUE(tags.run());

    const auto& waits = tags.terminal.waits();
    const auto failure = std::find_if(
        waits.begin(), waits.end(), [](const auto& wait) { return test::showsText(wait.screen, printerFailureLine); });
    ASSERT_NE(failure, waits.end());
    // Searched from the printer's failure onwards, because only a not-found screen after it proves
    // that the route was put back.
    const auto notFound =
        std::find_if(failure, waits.end(), [](const auto& wait) { return test::showsText(wait.screen, notFoundLine); });
    EXPECT_NE(notFound, waits.end());
    EXPECT_TRUE(test::showsText(tags.console.screen(), closingThanks));
}

}  // namespace
}  // namespace kelpin
