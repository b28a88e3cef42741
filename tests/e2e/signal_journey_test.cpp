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
    // The program ended of the signal as its own choice, with the terminal
    // left as it found it: modes, cursor, pen and the normal screen.
    void expectEndedBy(int signal) {
        const auto end = session->waitForExit();
        ASSERT_TRUE(end.has_value()) << "still running:\n" << session->screenText();
        EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
        EXPECT_EQ(end->code, 128 + signal);
        EXPECT_EQ(session->terminalModeChanges(), "");
        EXPECT_FALSE(session->alternateScreen());
        EXPECT_TRUE(session->cursorVisible());
        EXPECT_TRUE(session->penIsDefault());
        // The alternate screen was left after it was last entered.
        const std::string& raw = session->rawOutput();
        EXPECT_GT(raw.rfind("\x1b[?1049l"), raw.rfind("\x1b[?1049h"));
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
    ASSERT_NO_FATAL_FAILURE(answer("A", "What Is Your Decision"));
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
                      SignalCase{"sighupAtPage", SIGHUP, false}, SignalCase{"sigintInPause", SIGINT, true},
                      SignalCase{"sigtermInPause", SIGTERM, true}, SignalCase{"sighupInPause", SIGHUP, true}),
    test::caseName);

class SignalInSearch : public SignalJourney, public ::testing::WithParamInterface<SignalCase> {};

// A list of a few lines and then 64 GiB of a hole, which costs no disk but
// takes the search far longer than the wait for the program's end: only a
// signal heeded in the middle of the search ends it in time.
TEST_P(SignalInSearch, EndsTheSearchAtOnceWithTheTerminalRestoredAndTheTagsKept) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(5)));
    ASSERT_EQ(::truncate((dir.path() + "/files.lst").c_str(), off_t{64} << 30), 0);
    ASSERT_NO_FATAL_FAILURE(answer("B", "Enter The String to Search For:"));
    ASSERT_NO_FATAL_FAILURE(answer("number 3", "What Do You Want To Do With This File?"));
    ASSERT_NO_FATAL_FAILURE(tagAndWaitForPause("T", numberedLine(3), 9));
    // The pause is over once the tagged line is blanked; the search reads on.
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(9).empty(); })) << session->screenText();
    session->sendSignal(GetParam().signal);
    ASSERT_NO_FATAL_FAILURE(expectEndedBy(GetParam().signal));
    EXPECT_EQ(session->findText("End Of FIle"), std::nullopt);
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(3) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalInSearch,
                         ::testing::Values(SignalCase{"sigint", SIGINT, false}, SignalCase{"sigterm", SIGTERM, false},
                                           SignalCase{"sighup", SIGHUP, false}),
                         test::caseName);

TEST_F(SignalJourney, ControlCTypedAtAPageEndsLikeSigint) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(5)));
    ASSERT_NO_FATAL_FAILURE(answer("A", "What Is Your Decision"));
    ASSERT_NO_FATAL_FAILURE(tag("E", numberedLine(5)));
    session->type("\x03");
    ASSERT_NO_FATAL_FAILURE(expectEndedBy(SIGINT));
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(5) + "\r\n");
}

TEST_F(SignalJourney, AResizeToSmallerAndBackRedrawsThePageInFull) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45)));
    ASSERT_NO_FATAL_FAILURE(answer("A", "What Is Your Decision"));
    const std::string whole = session->screenText();
    const Position cursor = session->cursor();

    std::size_t mark = session->rawOutput().size();
    session->resize(20, 60);
    // Drawn afresh and cut to fit: 20 rows of 60 columns, the last row last.
    ASSERT_TRUE(session->waitUntil([&] {
        return session->rawOutput().find("FILE20.ZIP", mark) != std::string::npos &&
               session->rowText(20) == "T " + numberedLine(20);
    })) << session->screenText();
    EXPECT_EQ(session->rowText(1), "A " + numberedLine(1));

    mark = session->rawOutput().size();
    session->resize(25, 80);
    // The emulator lost what the small window did not hold; only a redraw
    // of the whole screen brings the prompt and the question back.
    ASSERT_TRUE(session->waitUntil([&] {
        return session->rawOutput().find("What Is Your Decision", mark) != std::string::npos &&
               session->screenText() == whole;
    })) << session->screenText();
    EXPECT_EQ(session->cursor(), cursor);
    // And the page still answers.
    ASSERT_NO_FATAL_FAILURE(tag("B", numberedLine(2)));
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(2) + "\r\n");
}

}  // namespace
}  // namespace kelpin::e2e
