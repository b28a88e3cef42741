// Printing through the real binary to a stand-in lp first on its PATH: what
// the spooler receives, how lp is started, and that the program can always
// be ended while lp runs, however lp behaves.
#include <gtest/gtest.h>

#include <sys/syscall.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "journey.h"
#include "screen_prompts.h"
#include "support/stand_in_lp.h"
#include "support/tag_file_header.h"

namespace kelpin::e2e {
namespace {

using test::StandInLp;
using namespace std::chrono_literals;

const std::string storedHeader = test::tagFileHeaderLine("FILES.LST", "07-03-1993", "21:05:09");
const std::string failureText = prompt::printerFailure;

// A tag file of more than 200 KB, three times what a pipe holds.
std::string bigTagFile() {
    std::string tags = storedHeader + "\r\n";
    for (int n = 1; tags.size() < 200 * 1024; ++n) tags += numberedLine(n) + "\r\n";
    return tags;
}

// The bit of a signal in the masks /proc shows.
constexpr std::uint64_t bit(int signal) { return std::uint64_t{1} << (signal - 1); }

// Whether the process waits in poll(2), as the program does for lp.
bool waitsInPoll(pid_t process) {
    std::ifstream call("/proc/" + std::to_string(process) + "/syscall");
    long number = -1;
    return call >> number && (number == SYS_poll || number == SYS_ppoll);
}

class PrintJourney : public Journey {
protected:
    // Starts kelpin on a list whose tag file holds these bytes, with a
    // stand-in lp of this behaviour first on its PATH, at the main menu.
    void startWithTagFile(StandInLp::Behaviour behaviour, const std::string& tagBytes) {
        lp = std::make_unique<StandInLp>(behaviour, dir.path() + "/stand-in-lp");
        dir.writeFile("FILES.TAG", tagBytes);
        ASSERT_NO_FATAL_FAILURE(startWith(numberedList(5), "files.lst", {{"PATH", lp->searchPath()}}));
    }
    // Waits until the stand-in waits in its sleep and checks how the program
    // started it: a session of its own without a terminal, only the pipe as
    // input, its output discarded and its errors read by the program, no
    // signal ignored or blocked.
    void expectLpRunningOnItsOwn() {
        ASSERT_TRUE(session->waitUntil([&] { return lp->running().has_value(); })) << session->screenText();
        running = *lp->running();
        const pid_t lpPid = *lp->pid();
        EXPECT_EQ(running.session, lpPid);
        EXPECT_EQ(running.processGroup, lpPid);
        EXPECT_EQ(running.terminal, 0);
        // Signals 1 to 31 (glibc's posix_spawn leaves its own two real-time
        // signals ignored), but for those the stand-in ignores itself.
        const std::uint64_t ownIgnored =
            lp->behaviour() == StandInLp::Behaviour::IgnoresSignals ? bit(SIGINT) | bit(SIGTERM) | bit(SIGHUP) : 0;
        EXPECT_EQ(running.ignoredSignals & 0x7FFFFFFFu, ownIgnored);
        EXPECT_EQ(running.blockedSignals, 0u);
        EXPECT_EQ(running.descriptors.size(), 3u);
        EXPECT_EQ(running.descriptors[0].rfind("pipe:", 0), 0u) << running.descriptors[0];
        EXPECT_EQ(running.descriptors[1], "/dev/null");
        EXPECT_EQ(running.descriptors[2].rfind("pipe:", 0), 0u) << running.descriptors[2];
    }

    std::unique_ptr<StandInLp> lp;
    StandInLp::Running running{};
};

TEST_F(PrintJourney, TheSpoolerGetsTheScreensGlyphsInUtf8AndTheTagFilesNameAsTitle) {
    const std::string tagBytes = storedHeader + "\r\n" +
                                 "\xDA\xC4\xC4\xC4\xC4\xBF \xB3 BOX.ZIP \xB3 \xC0\xC4\xC4\xC4\xC4\xD9\r\n"
                                 "SHADE.ZIP  \xB0\xB1\xB2\xDB shading\r\n"
                                 "CAFE.ZIP   Caf\x82 cr\x8Ame br\x96l\x82\x65 \x90t\x82\r\n"
                                 "AREA.ZIP   10\xFD m of floor\r\n"
                                 "NEXT.ZIP   the line after the square\r\n"
                                 "BELL.ZIP   ring \x07 escape \x1B[2J tab\x09!\r\n";
    ASSERT_NO_FATAL_FAILURE(startWithTagFile(StandInLp::Behaviour::Prints, tagBytes));
    const std::string printed = storedHeader + "\r\n" +
                                "┌────┐ │ BOX.ZIP │ └────┘\r\n"
                                "SHADE.ZIP  ░▒▓█ shading\r\n"
                                "CAFE.ZIP   Café crème brûlée Été\r\n"
                                "AREA.ZIP   10² m of floor\r\n"
                                "NEXT.ZIP   the line after the square\r\n"
                                "BELL.ZIP   ring • escape ←[2J tab○!\r\n";

    session->type("D\r");
    ASSERT_TRUE(session->waitUntil([&] { return lp->pid() && lp->received() == printed; })) << lp->received();
    ASSERT_TRUE(session->waitForText(prompt::mainMenuTitle)) << session->screenText();
    EXPECT_EQ(lp->arguments(), "-s\n-t\nFILES.TAG\n");
    EXPECT_TRUE(lp->outputs().starts_with("/dev/null\npipe:")) << lp->outputs();
    EXPECT_EQ(dir.readFile("FILES.TAG"), tagBytes);
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    EXPECT_TRUE(lp->gone());
}

// The failure screen says no more than ever; once the program has ended,
// standard error says how lp ended and what it said.
TEST_F(PrintJourney, AFailedJobIsNamedWithHowLpEndedAndWhatItSaid) {
    ASSERT_NO_FATAL_FAILURE(startWithTagFile(StandInLp::Behaviour::Fails, storedHeader + "\r\nONE.ZIP  one\r\n"));
    ASSERT_NO_FATAL_FAILURE(answer("D", failureText));
    EXPECT_EQ(session->findText("lp"), std::nullopt) << session->screenText();
    ASSERT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    EXPECT_TRUE(session->rawOutput().ends_with(
        "\r\nkelpin: LPT1: lp failed with exit status 1; lp said: lp: the printer is out of paper\r\n"))
        << session->rawOutput().substr(session->rawOutput().size() - 300);
}

TEST_F(PrintJourney, AnEmptyTagFileStartsNoJob) {
    ASSERT_NO_FATAL_FAILURE(startWithTagFile(StandInLp::Behaviour::Prints, storedHeader + "\r\n"));
    // Emptied after start-up, as another run's erasing and a crash can leave it.
    dir.writeFile("FILES.TAG", "");
    session->type("D\r");
    ASSERT_TRUE(session->waitForText(failureText)) << session->screenText();
    EXPECT_EQ(session->findText(failureText), (Position{10, 23}));
    ASSERT_TRUE(session->waitForText(prompt::mainMenuTitle)) << session->screenText();
    EXPECT_EQ(lp->pid(), std::nullopt);
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

// The stall limit of the program itself: a spooler that takes nothing of a
// job bigger than the pipe for 30 seconds is stopped, and the printer
// failure screen follows.
TEST_F(PrintJourney, ASpoolerThatNeverReadsIsStoppedAfterThirtySeconds) {
    ASSERT_NO_FATAL_FAILURE(startWithTagFile(StandInLp::Behaviour::Hangs, bigTagFile()));
    const auto start = std::chrono::steady_clock::now();
    session->type("D\r");
    ASSERT_NO_FATAL_FAILURE(expectLpRunningOnItsOwn());
    ASSERT_TRUE(session->waitForText(failureText, 45s)) << session->screenText();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 30s);
    EXPECT_LT(waited, 40s);
    EXPECT_TRUE(lp->gone());
    ASSERT_TRUE(session->waitForText(prompt::mainMenuTitle)) << session->screenText();
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

struct StuckLp {
    const char* name;
    StandInLp::Behaviour behaviour;
    bool bigTagFile;  // otherwise the job fits into the pipe and the program waits for lp's end
};

struct Ending {
    const char* name;
    int signal;
    bool typed;  // Ctrl-C on the terminal, otherwise sent to the program
};

void PrintTo(const StuckLp& c, std::ostream* out) { *out << c.name; }
void PrintTo(const Ending& c, std::ostream* out) { *out << c.name; }

class PrintInterrupted : public PrintJourney, public ::testing::WithParamInterface<std::tuple<StuckLp, Ending>> {};

TEST_P(PrintInterrupted, EndsTheProgramPromptlyAndStopsLp) {
    const auto& [stuck, ending] = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        startWithTagFile(stuck.behaviour, stuck.bigTagFile ? bigTagFile() : storedHeader + "\r\nONE.ZIP  one\r\n"));
    session->type("D\r");
    ASSERT_NO_FATAL_FAILURE(expectLpRunningOnItsOwn());
    // The program waits for lp (to read, or to end) when the signal comes.
    ASSERT_TRUE(session->waitUntil([&] { return waitsInPoll(running.parent); }));

    if (ending.typed) {
        session->type("\x03");
    } else {
        session->sendSignal(ending.signal);
    }
    const auto end = session->waitForExit(5s);
    ASSERT_TRUE(end.has_value()) << "still running:\n" << session->screenText();
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->code, 128 + ending.signal);
    EXPECT_TRUE(lp->gone());
    EXPECT_EQ(session->terminalModeChanges(), "");
    EXPECT_FALSE(session->alternateScreen());
    EXPECT_TRUE(session->cursorVisible());
    if (stuck.behaviour == StandInLp::Behaviour::WritesToTerminal) {
        EXPECT_EQ(lp->terminalWrite(), "refused\n");
        EXPECT_EQ(session->rawOutput().find("LP WROTE"), std::string::npos) << session->screenText();
    }
}

INSTANTIATE_TEST_SUITE_P(
    StuckSpoolers, PrintInterrupted,
    ::testing::Combine(::testing::Values(StuckLp{"SleepsForever", StandInLp::Behaviour::Hangs, false},
                                         StuckLp{"NeverReads", StandInLp::Behaviour::Hangs, true},
                                         StuckLp{"IgnoresIntTermHup", StandInLp::Behaviour::IgnoresSignals, true},
                                         StuckLp{"WritesToDevTty", StandInLp::Behaviour::WritesToTerminal, false}),
                       ::testing::Values(Ending{"Sigterm", SIGTERM, false}, Ending{"Sighup", SIGHUP, false},
                                         Ending{"ControlC", SIGINT, true})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

}  // namespace
}  // namespace kelpin::e2e
