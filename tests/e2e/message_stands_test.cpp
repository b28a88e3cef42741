// A failure that follows keys typed ahead stands its full time: the keys
// typed before it appeared are dropped, not taken as its answer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "journey.h"
#include "screen_prompts.h"
#include "support/stand_in_lp.h"

namespace kelpin::e2e {
namespace {

using test::StandInLp;
using namespace std::chrono_literals;

const std::string failureText = prompt::printerFailure;
const std::string notFoundText = prompt::notFound;

class MessageStands : public Journey {
protected:
    // Starts at the main menu with a stand-in lp of this behaviour first on PATH.
    void startWithPrinter(StandInLp::Behaviour behaviour, const std::string& tagLines) {
        lp = std::make_unique<StandInLp>(behaviour, dir.path() + "/stand-in-lp");
        dir.writeFile("FILES.TAG", "<<<  Files Tagged From FILES.LST On 07-03-1993 At 21:05:09  >>>\r\n" + tagLines);
        ASSERT_NO_FATAL_FAILURE(startWith(numberedList(5), "files.lst", {{"PATH", lp->searchPath()}}));
    }
    // Whether the text, once seen, is still on the screen that much later.
    bool staysFor(std::string_view text, PtySession::Timeout time) {
        return !session->waitUntil([&] { return !session->findText(text).has_value(); }, time);
    }

    std::unique_ptr<StandInLp> lp;
};

// D prints, C would view the tag file: typed at once, C is gone with the failure.
TEST_F(MessageStands, ThePrinterFailureAfterTheNextCommandWasTypedAhead) {
    ASSERT_NO_FATAL_FAILURE(startWithPrinter(StandInLp::Behaviour::Fails, numberedLine(1) + "\r\n"));
    session->type("D\rC\r");
    ASSERT_TRUE(session->waitForText(failureText)) << session->screenText();
    EXPECT_TRUE(staysFor(failureText, 2500ms)) << session->screenText();
    ASSERT_TRUE(session->waitForText(prompt::mainMenuTitle)) << session->screenText();
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

// The Enter waits unread while the program waits for lp, which takes
// nothing of a job bigger than a pipe until the stall limit stops it.
TEST_F(MessageStands, ThePrinterFailureAfterEnterWasPressedDuringTheWaitForAStuckSpooler) {
    std::string tagLines;
    for (int n = 1; tagLines.size() < 200 * 1024; ++n) tagLines += numberedLine(n) + "\r\n";
    ASSERT_NO_FATAL_FAILURE(startWithPrinter(StandInLp::Behaviour::Hangs, tagLines));
    session->type("D\r");
    ASSERT_TRUE(session->waitUntil([&] { return lp->running().has_value(); })) << session->screenText();
    session->type("\r");
    ASSERT_TRUE(session->waitForText(failureText, 45s)) << session->screenText();
    EXPECT_TRUE(staysFor(failureText, 2500ms)) << session->screenText();
    ASSERT_TRUE(session->waitForText(prompt::mainMenuTitle)) << session->screenText();
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

// x would quit at once; typed with the name, it is gone with the failure.
TEST_F(MessageStands, TheNotFoundScreenAfterItsAnswerWasTypedAhead) {
    session = std::make_unique<PtySession>(KELPIN_BINARY, dir.path());
    ASSERT_TRUE(session->waitForText(prompt::listName)) << session->screenText();
    session->type("nothere.lst\rx\r");
    ASSERT_TRUE(session->waitForText(notFoundText)) << session->screenText();
    EXPECT_TRUE(staysFor(notFoundText, 2500ms)) << session->screenText();
    EXPECT_FALSE(session->waitForExit(10ms).has_value());
    session->type("x\r");
    const auto end = session->waitForExit();
    ASSERT_TRUE(end && end->exited) << session->screenText();
    EXPECT_EQ(end->code, 0);
}

}  // namespace
}  // namespace kelpin::e2e
