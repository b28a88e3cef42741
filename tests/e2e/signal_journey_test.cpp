// Signals and window changes in the middle of real work: the program ends at
// once with 128 + the signal, the terminal is as it was before, and every
// line tagged before the signal is in the tag file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <optional>
#include <ostream>
#include <string>

#include "journey.h"
#include "screen_prompts.h"
#include "support/case_name.h"

namespace kelpin::e2e {
namespace {

using test::PrintTo;

class SignalJourney : public Journey {
protected:
    // Tags and waits until the line shows on its row (23 on a page, 9 in a
    // search), in the pause.
    void tagAndWaitForPause(const std::string& answer, const std::string& line, int row = 23) {
        session->type(answer + "\r");
        ASSERT_TRUE(session->waitUntil([&] { return session->rowText(row) == line; })) << session->screenText();
    }
};

struct SignalCase {
    const char* name;
    int signal;
    bool duringPause;  // otherwise while the page waits for an answer
};

class SignalAtPage : public SignalJourney, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalAtPage, EndsTheProgramWithTheTerminalRestoredAndTheTagsKept) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45)));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    ASSERT_NO_FATAL_FAILURE(tag("C", numberedLine(3)));
    std::string tagged = numberedLine(3) + "\r\n";
    if (GetParam().duringPause) {
        ASSERT_NO_FATAL_FAILURE(tagAndWaitForPause("D", numberedLine(4)));
        tagged += numberedLine(4) + "\r\n";
    }
    session->sendSignal(GetParam().signal);
    ASSERT_NO_FATAL_FAILURE(expectEndedBy(GetParam().signal));
    EXPECT_EQ(tagLinesAfterHeader(), tagged);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalAtPage,
    ::testing::Values(SignalCase{"sigintAtPage", SIGINT, false}, SignalCase{"sigtermAtPage", SIGTERM, false},
                      SignalCase{"sighupAtPage", SIGHUP, false}, SignalCase{"sigquitAtPage", SIGQUIT, false},
                      SignalCase{"sigintInPause", SIGINT, true}, SignalCase{"sigtermInPause", SIGTERM, true},
                      SignalCase{"sighupInPause", SIGHUP, true}, SignalCase{"sigquitInPause", SIGQUIT, true}),
    test::caseName);

class SignalInSearch : public SignalJourney, public ::testing::WithParamInterface<SignalCase> {};

// A list of a few lines and then 64 GiB of a hole, which costs no disk but
// takes the search far longer than the wait for the program's end: only a
// signal heeded in the middle of the search ends it in time.
TEST_P(SignalInSearch, EndsTheSearchAtOnceWithTheTerminalRestoredAndTheTagsKept) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(5)));
    ASSERT_EQ(::truncate((dir.path() + "/files.lst").c_str(), off_t{64} << 30), 0);
    ASSERT_NO_FATAL_FAILURE(answer("B", prompt::searchString));
    ASSERT_NO_FATAL_FAILURE(answer("number 3", prompt::hit));
    ASSERT_NO_FATAL_FAILURE(tagAndWaitForPause("T", numberedLine(3), 9));
    // The pause is over once the tagged line is blanked; the search reads on.
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(9).empty(); })) << session->screenText();
    session->sendSignal(GetParam().signal);
    ASSERT_NO_FATAL_FAILURE(expectEndedBy(GetParam().signal));
    EXPECT_EQ(session->findText(prompt::endOfList), std::nullopt);
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(3) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalInSearch,
                         ::testing::Values(SignalCase{"sigint", SIGINT, false}, SignalCase{"sigterm", SIGTERM, false},
                                           SignalCase{"sighup", SIGHUP, false}, SignalCase{"sigquit", SIGQUIT, false}),
                         test::caseName);

TEST_F(SignalJourney, ControlCTypedAtAPageEndsLikeSigint) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(5)));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    ASSERT_NO_FATAL_FAILURE(tag("E", numberedLine(5)));
    session->type("\x03");
    ASSERT_NO_FATAL_FAILURE(expectEndedBy(SIGINT));
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(5) + "\r\n");
}

// Below 80x24 the page cannot be read whole: one notice of the size stands
// in its place until the terminal is large again, and nothing typed so far
// is lost meanwhile.
TEST_F(SignalJourney, AResizeBelowTheSmallestSizeShowsTheNoticeAndBackRedrawsThePageInFull) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45)));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    const int questionRow = session->findText(prompt::page)->row;
    session->type("c");
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(questionRow).ends_with("? c"); }))
        << session->screenText();
    const std::string whole = session->screenText();
    const Position cursor = session->cursor();

    session->resize(20, 60);
    ASSERT_TRUE(session->waitUntil([&] {
        return session->rowText(1) == "kelpin needs a terminal of at least 80x24; this one is" &&
               session->rowText(2) == "60x20. Please make it larger.";
    })) << session->screenText();
    for (int row = 3; row <= 20; ++row) EXPECT_EQ(session->rowText(row), "") << session->screenText();

    session->resize(25, 80);
    // The emulator lost what the small window did not hold; only a redraw
    // of the whole screen brings the page and the typed answer back.
    ASSERT_TRUE(session->waitUntil([&] { return session->screenText() == whole; })) << session->screenText();
    EXPECT_EQ(session->cursor(), cursor);
    // And the answer goes on where it was.
    session->type("\r");
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(23) == numberedLine(3); })) << session->screenText();
    ASSERT_TRUE(session->waitForText(prompt::page)) << session->screenText();
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(3) + "\r\n");
}

}  // namespace
}  // namespace kelpin::e2e
