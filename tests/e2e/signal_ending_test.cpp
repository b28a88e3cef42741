// How the real program ends on a signal whatever stands in its way: a
// terminal that has stopped reading, the signal blocked in the mask it was
// started with, or a signal it does not answer itself. It ends at once, by
// the signal it was sent, with the terminal's modes as they were.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include "journey.h"
#include "support/case_name.h"
#include "support/sanitizers.h"

namespace kelpin::e2e {
namespace {

using std::chrono::milliseconds;
using test::PrintTo;

class SignalEnding : public Journey {
protected:
    // A page of the list waits for an answer.
    void startAtAPage(const Launch& launch = {}) {
        ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45), launch));
        ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    }
    // A search that reads for far longer than any wait here: a few lines and
    // then 64 GiB of a hole, which costs no disk.
    void startEndlessSearch(const Launch& launch) {
        ASSERT_NO_FATAL_FAILURE(startWith(numberedList(5), launch));
        ASSERT_EQ(::truncate((dir.path() + "/files.lst").c_str(), off_t{64} << 30), 0);
        ASSERT_NO_FATAL_FAILURE(answer("B", prompt::searchString));
        ASSERT_NO_FATAL_FAILURE(
            answer("found nowhere", prompt::searching("FILES.LST", "FOUND NOWHERE", off_t{64} << 30)));
    }
};

struct StalledCase {
    const char* name;
    int signal;
    bool answered;  // the program ends of it itself, else by the signal's own action
};

class StalledTerminal : public SignalEnding, public ::testing::WithParamInterface<StalledCase> {};

// Each resize draws the whole page again; nothing is read meanwhile, so the
// pseudo-terminal's buffers (some 68 KiB) fill until the program's writes
// find no room. What the terminal had not taken is dropped, so that the
// bytes that leave the page find room: once the terminal reads again, it
// is back on the normal screen with the cursor and the pen as they were.
TEST_P(StalledTerminal, ASignalEndsWithinASecondAndTheTerminalComesBackRestored) {
    ASSERT_NO_FATAL_FAILURE(startAtAPage());
    const std::string page = session->screenText();
    std::size_t before = session->rawOutput().size();
    session->resize(24, 80);
    session->resize(25, 80);
    // The redraw has come once the page is whole again and nothing more comes.
    ASSERT_TRUE(session->waitUntil([&] {
        return session->rawOutput().size() > before && session->screenText() == page;
    })) << session->screenText();
    session->waitUntil([] { return false; }, milliseconds{200});
    const std::size_t pageBytes = session->rawOutput().size() - before;
    ASSERT_GT(pageBytes, 1000u);

    before = session->rawOutput().size();
    const int rounds = static_cast<int>(4 * 68 * 1024 / pageBytes) + 20;
    for (int round = 0; round < rounds; ++round) {
        session->resize(round % 2 == 0 ? 24 : 25, 80);
        usleep(10'000);
    }
    session->sendSignal(GetParam().signal);
    const auto end = session->waitForExitWithoutReading(milliseconds{1000});
    ASSERT_TRUE(end.has_value()) << "still running a second after the signal";
    if (GetParam().answered) {
        EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
        EXPECT_EQ(end->code, 128 + GetParam().signal);
    } else {
        EXPECT_FALSE(end->exited) << "exited with " << end->code;
        EXPECT_EQ(end->signal, GetParam().signal);
    }
    ASSERT_TRUE(session->waitForExit().has_value());
    EXPECT_EQ(session->terminalModeChanges(), "");
    EXPECT_FALSE(session->alternateScreen());
    EXPECT_TRUE(session->cursorVisible());
    EXPECT_TRUE(session->penIsDefault());
    // The terminal took far less than the redraws asked for: the writes
    // had found no room when the signal came.
    EXPECT_LT(session->rawOutput().size() - before, static_cast<std::size_t>(rounds) * pageBytes / 2);
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledTerminal,
                         ::testing::Values(StalledCase{"sigterm", SIGTERM, true},
                                           StalledCase{"sigusr1", SIGUSR1, false}),
                         test::caseName);

struct BlockedCase {
    const char* name;
    int signal;
    const char* typed;  // the key that sends it, or nothing for kill
};

class BlockedAtStart : public SignalEnding, public ::testing::WithParamInterface<BlockedCase> {};

// A shell or a service manager may start the program with signals blocked;
// the program unblocks those it relies on.
TEST_P(BlockedAtStart, TheSignalStillEndsTheProgramWithTheTerminalRestored) {
    Launch launch;
    launch.blockedSignals = {GetParam().signal};
    ASSERT_NO_FATAL_FAILURE(startAtAPage(launch));
    ASSERT_NO_FATAL_FAILURE(tag("C", numberedLine(3)));
    if (GetParam().typed != nullptr) {
        session->type(GetParam().typed);
    } else {
        session->sendSignal(GetParam().signal);
    }
    ASSERT_NO_FATAL_FAILURE(expectEndedBy(GetParam().signal));
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(3) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, BlockedAtStart,
                         ::testing::Values(BlockedCase{"controlC", SIGINT, "\x03"},
                                           BlockedCase{"controlBackslash", SIGQUIT, "\x1c"},
                                           BlockedCase{"sigterm", SIGTERM, nullptr},
                                           BlockedCase{"sigint", SIGINT, nullptr}),
                         test::caseName);

struct FatalCase {
    const char* name;
    int signal;
    bool duringSearch;  // otherwise while a page waits for an answer
    // The address sanitizer's own handler takes the signal.
    bool sanitizerTakesIt = false;
};

class FatalSignal : public SignalEnding, public ::testing::WithParamInterface<FatalCase> {};

// A signal the program does not answer itself still ends it by that signal,
// so the exit status tells what happened, but with the terminal restored.
TEST_P(FatalSignal, EndsTheProgramByThatSignalWithTheTerminalRestored) {
    if (test::addressSanitizer && GetParam().sanitizerTakesIt) GTEST_SKIP() << "the address sanitizer handles it";
    Launch launch;
    launch.limits = {{RLIMIT_CORE, 0}};
    if (GetParam().duringSearch) {
        ASSERT_NO_FATAL_FAILURE(startEndlessSearch(launch));
    } else {
        ASSERT_NO_FATAL_FAILURE(startAtAPage(launch));
    }
    if (GetParam().signal == SIGXCPU) {
        // As `prlimit --cpu=1 --pid` does: a second of processor time, and
        // the search takes it.
        const rlimit cpu{1, RLIM_INFINITY};
        ASSERT_EQ(::prlimit(session->pid(), RLIMIT_CPU, &cpu, nullptr), 0);
    } else {
        session->sendSignal(GetParam().signal);
    }
    const auto end = session->waitForExit();
    ASSERT_TRUE(end.has_value()) << "still running:\n" << session->screenText();
    EXPECT_FALSE(end->exited) << "exited with " << end->code;
    EXPECT_EQ(end->signal, GetParam().signal);
    EXPECT_EQ(session->terminalModeChanges(), "");
    EXPECT_FALSE(session->alternateScreen());
    EXPECT_TRUE(session->cursorVisible());
    EXPECT_TRUE(session->penIsDefault());
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignal,
                         ::testing::Values(FatalCase{"sigxcpuFromTheCpuLimit", SIGXCPU, true},
                                           FatalCase{"sigusr1", SIGUSR1, false}, FatalCase{"sigusr2", SIGUSR2, false},
                                           FatalCase{"sigalrmInSearch", SIGALRM, true},
                                           FatalCase{"sigvtalrm", SIGVTALRM, false},
                                           FatalCase{"sigprofInSearch", SIGPROF, true},
                                           FatalCase{"sigabrt", SIGABRT, false}, FatalCase{"sigpipe", SIGPIPE, false},
                                           FatalCase{"sigrtmin", SIGRTMIN, false},
                                           // The list is read through a map whose SIGBUS handler
                                           // passes on a signal that is not a read of it.
                                           FatalCase{"sigbusSentInSearch", SIGBUS, true, true},
                                           FatalCase{"sigsegvSent", SIGSEGV, false, true}),
                         test::caseName);

struct RealFaultCase {
    const char* name;  // typed into the console demo, which then faults
    int signal;
};

class RealFault : public ::testing::TestWithParam<RealFaultCase> {};

// A fault of the program's own ends it by that signal as one sent does.
TEST_P(RealFault, EndsByTheFaultsSignalWithTheTerminalRestored) {
    if (test::addressSanitizer) GTEST_SKIP() << "the address sanitizer handles it";
    test::TemporaryDirectory dir;
    Launch launch;
    launch.limits = {{RLIMIT_CORE, 0}};
    PtySession session(KELPIN_CONSOLE_DEMO, dir.path(), launch);
    ASSERT_TRUE(session.waitForText("Your name:")) << session.screenText();
    session.type(std::string(GetParam().name) + "\r");
    const auto end = session.waitForExit();
    ASSERT_TRUE(end.has_value()) << "still running:\n" << session.screenText();
    EXPECT_FALSE(end->exited) << "exited with " << end->code;
    EXPECT_EQ(end->signal, GetParam().signal);
    EXPECT_EQ(session.terminalModeChanges(), "");
    EXPECT_FALSE(session.alternateScreen());
    EXPECT_TRUE(session.cursorVisible());
    EXPECT_TRUE(session.penIsDefault());
}

INSTANTIATE_TEST_SUITE_P(Faults, RealFault,
                         ::testing::Values(RealFaultCase{"segv", SIGSEGV}, RealFaultCase{"bus", SIGBUS}),
                         test::caseName);

}  // namespace
}  // namespace kelpin::e2e
