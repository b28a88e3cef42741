// The real program where the terminal fails it or the user does the
// unexpected: a hang-up nobody signals, Ctrl-\, Ctrl-S, too little memory.
// Each time it ends by itself, the terminal restored, the tags kept.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>

#include "journey.h"
#include "screen_prompts.h"
#include "support/case_name.h"
#include "support/sanitizers.h"

namespace kelpin::e2e {
namespace {

using test::PrintTo;

class TerminalFault : public Journey {
protected:
    // Starts a search that reads for far longer than any wait here: a few
    // lines and then 64 GiB of a hole, which costs no disk.
    void startEndlessSearch(const Launch& launch) {
        ASSERT_NO_FATAL_FAILURE(startWith(numberedList(5), launch));
        ASSERT_EQ(::truncate((dir.path() + "/files.lst").c_str(), off_t{64} << 30), 0);
        ASSERT_NO_FATAL_FAILURE(answer("B", prompt::searchString));
        ASSERT_NO_FATAL_FAILURE(
            answer("found nowhere", prompt::searching("FILES.LST", "FOUND NOWHERE", off_t{64} << 30)));
    }
};

struct HangUpCase {
    const char* name;
    bool controllingTerminal;
    bool sighupBlocked;
    bool duringSearch;  // otherwise while the page waits for an answer
};

class HangUp : public TerminalFault, public ::testing::WithParamInterface<HangUpCase> {};

// No SIGHUP comes: the terminal is not the controlling one, or the signal is
// blocked. Reads then end and writes fail; either ends the run as SIGHUP
// would have, rather than a loop that reads nothing for ever.
TEST_P(HangUp, EndsTheProgramAsSighupDoesWhenNoSignalComes) {
    Launch launch;
    launch.controllingTerminal = GetParam().controllingTerminal;
    if (GetParam().sighupBlocked) launch.blockedSignals = {SIGHUP};
    std::string tagged;
    if (GetParam().duringSearch) {
        ASSERT_NO_FATAL_FAILURE(startEndlessSearch(launch));
    } else {
        ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45), launch));
        ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
        ASSERT_NO_FATAL_FAILURE(tag("C", numberedLine(3)));
        tagged = numberedLine(3) + "\r\n";
    }
    session->hangUp();
    const auto end = session->waitForExit();
    ASSERT_TRUE(end.has_value()) << "still running after the hang-up";
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->code, 128 + SIGHUP);
    EXPECT_EQ(tagLinesAfterHeader(), tagged);
}

INSTANTIATE_TEST_SUITE_P(Terminals, HangUp,
                         ::testing::Values(HangUpCase{"noControllingTerminalAtPage", false, false, false},
                                           HangUpCase{"sighupBlockedAtPage", true, true, false},
                                           HangUpCase{"noControllingTerminalInSearch", false, false, true},
                                           HangUpCase{"sighupBlockedInSearch", true, true, true}),
                         test::caseName);

TEST_F(TerminalFault, ControlBackslashEndsTheProgramAsControlCDoes) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(5)));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    ASSERT_NO_FATAL_FAILURE(tag("E", numberedLine(5)));
    session->type("\x1c");
    ASSERT_NO_FATAL_FAILURE(expectEndedBy(SIGQUIT));
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(5) + "\r\n");
}

// With output flow control, Ctrl-S would stop all output until Ctrl-Q, and a
// program stopped in a write could not even end on a signal.
TEST_F(TerminalFault, ControlSFreezesNothingAndSigtermStillEndsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45)));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    session->type("\x13");
    ASSERT_NO_FATAL_FAILURE(tag("C", numberedLine(3)));
    session->type("\x13");
    session->sendSignal(SIGTERM);
    // Flow control is back on afterwards, as the shell had it.
    ASSERT_NO_FATAL_FAILURE(expectEndedBy(SIGTERM));
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(3) + "\r\n");
}

// The address space the program has mapped, from /proc/PID/status (kB).
rlim_t peakAddressSpace(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmPeak:")) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

// An address space limit as `ulimit -v` sets it, a little above what the
// program needs to show its first prompt, and below what viewing a list
// takes (the map of a list of 1 MiB alone is larger): the program starts,
// and then an allocation fails. It ends with the terminal restored and one
// line.
TEST_F(TerminalFault, RunningOutOfMemoryEndsWithTheTerminalRestoredAndOneLine) {
    if (test::addressSanitizer) GTEST_SKIP() << "the address sanitizer reserves terabytes of address space";
    std::string list = numberedList(45);
    list += std::string(1024 * 1024 - list.size(), 'x');
    dir.writeFile("files.lst", list);
    rlim_t needed = 0;
    {
        PtySession measuring(KELPIN_BINARY, dir.path());
        ASSERT_TRUE(measuring.waitForText(prompt::listName)) << measuring.screenText();
        needed = peakAddressSpace(measuring.pid());
        ASSERT_GT(needed, 0u);
    }
    Launch launch;
    launch.limits = {{RLIMIT_AS, needed + 64 * 1024}};
    session = std::make_unique<PtySession>(KELPIN_BINARY, dir.path(), launch);
    ASSERT_TRUE(session->waitForText(prompt::listName)) << session->screenText();
    const std::size_t mark = session->rawOutput().size();
    session->type("files.lst\r");
    ASSERT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
    session->type("A\r");
    const auto end = session->waitForExit();
    ASSERT_TRUE(end.has_value()) << session->screenText();
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->code, 1);
    EXPECT_EQ(session->terminalModeChanges(), "");
    EXPECT_FALSE(session->alternateScreen());
    EXPECT_TRUE(session->cursorVisible());
    // The one line comes last, after the terminal was restored.
    const std::string& raw = session->rawOutput();
    EXPECT_TRUE(raw.ends_with("\x1b[0m\r\nkelpin: out of memory\r\n")) << raw.substr(mark);
    EXPECT_GT(raw.rfind("kelpin: out of memory"), raw.rfind("\x1b[?1049l"));
}

}  // namespace
}  // namespace kelpin::e2e
