#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/file_error.h"
#include "files/posix_io.h"
#include "files/text_file.h"
#include "support/case_name.h"
#include "support/stand_in_lp.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::PrintTo;
using test::StandInLp;
using Behaviour = StandInLp::Behaviour;
using namespace std::chrono_literals;
using namespace std::string_literals;

// True when this process has no child left to reap.
bool noChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

// Waits (up to ten seconds) for the stand-in to wait in its sleep.
std::optional<StandInLp::Running> runningStandIn(const StandInLp& lp) {
    for (int tries = 0; tries < 1000; ++tries) {
        if (auto running = lp.running()) return running;
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

TEST(Printer, SendsEachByteAsItsScreenGlyphInUtf8AndEachLineWithCrLf) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    StandInLp lp(Behaviour::Prints);
    TextFile printer = openPrinter("MY LIST.TAG");
    printer.writeLine("LIST.TAG header");
    printer.writeLine("");
    // Box drawing, shading, accented letters, the 0xFD that once swallowed
    // its line, and control bytes (bell, escape, a lone CR, a tab, NUL).
    printer.writeLine("\xDA\xC4\xBF \xB0\xB1\xB2\xDB caf\x82 na\x8Bve \xFD \x07\x1B\x0D\x09\x00!"s);
    printer.writeLine("\x7F\xE0\xFF");
    printer.close();
    EXPECT_FALSE(printer.isOpen());
    EXPECT_EQ(lp.received(),
              "LIST.TAG header\r\n"
              "\r\n"
              "┌─┐ ░▒▓█ café naïve ² •←♪○ !\r\n"
              "⌂α\u00A0\r\n");
    EXPECT_EQ(lp.arguments(), "-s\n-t\nMY LIST.TAG\n");
    EXPECT_TRUE(lp.outputs().starts_with("/dev/null\npipe:")) << lp.outputs();
    EXPECT_TRUE(noChildLeft());
}

TEST(Printer, AJobWithoutLinesStartsNoCommand) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    StandInLp lp(Behaviour::Prints);
    TextFile printer = openPrinter("EMPTY.TAG");
    printer.close();
    EXPECT_EQ(lp.pid(), std::nullopt);
    EXPECT_TRUE(noChildLeft());
}

TEST(Printer, IsNotAFileToAppendToMeasureOrRead) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    StandInLp lp(Behaviour::Prints);
    EXPECT_THROW(openForAppending("LPT1"), FileError);
    TextFile printer = openPrinter("LIST.TAG");
    EXPECT_THROW(printer.length(), FileError);
    EXPECT_THROW(printer.position(), FileError);
    EXPECT_THROW(printer.readLine(), FileError);
    EXPECT_THROW(printer.atEnd(), FileError);
    EXPECT_THROW(printer.rewind(), FileError);
    printer.close();
}

TEST(Printer, NoLpOnPathFailsAtTheFirstLine) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    StandInLp lp(Behaviour::Missing);
    TextFile printer = openPrinter("LIST.TAG");
    EXPECT_THROW(printer.writeLine("header"), FileError);
    EXPECT_TRUE(noChildLeft());
}

// The command sees nothing of this process but the pipe: not a descriptor
// opened without O_CLOEXEC, not an ignored SIGPIPE, not a blocked signal,
// not the controlling terminal.
TEST(Printer, RunsLpInASessionOfItsOwnWithOnlyItsInputAndDefaultSignals) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    StandInLp lp(Behaviour::Hangs);
    const UniqueFd leaky(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(leaky.valid());
    const auto previousPipe = std::signal(SIGPIPE, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigset_t previousMask;
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);

    TextFile printer = openPrinter("LIST.TAG");
    printer.writeLine("header");
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    std::signal(SIGPIPE, previousPipe);
    const auto running = runningStandIn(lp);
    ASSERT_TRUE(running.has_value());
    EXPECT_EQ(running->session, *lp.pid());
    EXPECT_EQ(running->processGroup, *lp.pid());
    EXPECT_EQ(running->terminal, 0);
    // Signals 1 to 31; glibc's posix_spawn leaves its own two real-time
    // signals ignored, which no program of the spooler's uses.
    EXPECT_EQ(running->ignoredSignals & 0x7FFFFFFFu, 0u);
    EXPECT_EQ(running->blockedSignals, 0u);
    ASSERT_EQ(running->descriptors.size(), 3u);
    EXPECT_EQ(running->descriptors.at(0).rfind("pipe:", 0), 0u) << running->descriptors.at(0);
    EXPECT_EQ(running->descriptors.at(1), "/dev/null");
    EXPECT_EQ(running->descriptors.at(2).rfind("pipe:", 0), 0u) << running->descriptors.at(2);

    printer.closeQuietly();
    EXPECT_TRUE(lp.gone());
    EXPECT_TRUE(noChildLeft());
}

struct FailingLp {
    const char* name;
    Behaviour behaviour;
    // How the failure's reason starts: how lp ended, then what it said.
    const char* reason;
};

class PrinterFails : public ::testing::TestWithParam<FailingLp> {
protected:
    test::TemporaryDirectory dir_{test::asCurrentDirectory};
};

// Whether the failure shows on a write or only on closing depends on when the
// command stops reading; either way one of them throws, and the command is
// reaped afterwards.
TEST_P(PrinterFails, OnAWriteOrOnClosing) {
    StandInLp lp(GetParam().behaviour);
    TextFile printer = openPrinter("LIST.TAG");
    // Far more than a pipe holds, so a command that stops reading is noticed.
    const std::string line(1000, 'p');
    bool failed = false;
    try {
        for (int i = 0; i < 4096; ++i) printer.writeLine(line);
        printer.close();
    } catch (const FileError& error) {
        failed = true;
        EXPECT_EQ(error.name(), "LPT1");
        EXPECT_TRUE(error.reason().starts_with(GetParam().reason)) << error.reason();
        // What lp says is kept bounded, whatever it says.
        EXPECT_LT(error.reason().size(), 500u) << error.reason();
    }
    EXPECT_TRUE(failed);
    printer.closeQuietly();
    EXPECT_FALSE(printer.isOpen());
    EXPECT_TRUE(noChildLeft());
}

INSTANTIATE_TEST_SUITE_P(Commands, PrinterFails,
                         ::testing::Values(FailingLp{"ExitsWithStatus1", Behaviour::Fails,
                                                     "lp failed with exit status 1; lp said: lp: the printer is "
                                                     "out of paper"},
                                           FailingLp{"DiesOfASignal", Behaviour::IsKilled,
                                                     "lp was ended by signal 15 (Terminated)"},
                                           FailingLp{"StopsReadingEarly", Behaviour::StopsEarly,
                                                     "lp ended before it had read the whole job"},
                                           FailingLp{"SaysMuchAndFails", Behaviour::SaysMuchAndFails,
                                                     "lp failed with exit status 3; lp said: wwwwwwww / wwwwwwww / "}),
                         test::caseName);

struct StalledLp {
    const char* name;
    Behaviour behaviour;
    int lines;  // of 1000 bytes: more than a pipe holds waits in a write, fewer for the end
};

class PrinterStalls : public ::testing::TestWithParam<StalledLp> {
protected:
    test::TemporaryDirectory dir_{test::asCurrentDirectory};
};

// The stall limit is the printer's own (30 seconds for the program); a short
// one shows the rule here.
TEST_P(PrinterStalls, AfterTheLimitTheCommandIsStoppedAndTheJobFails) {
    constexpr auto limit = 300ms;
    StandInLp lp(GetParam().behaviour);
    TextFile printer = openPrinter("LIST.TAG", limit);
    const auto start = std::chrono::steady_clock::now();
    const std::string line(1000, 'p');
    EXPECT_THROW(
        {
            for (int i = 0; i < GetParam().lines; ++i) printer.writeLine(line);
            printer.close();
        },
        FileError);
    EXPECT_GE(std::chrono::steady_clock::now() - start, limit);
    printer.closeQuietly();
    EXPECT_TRUE(lp.gone());
    EXPECT_TRUE(noChildLeft());
}

INSTANTIATE_TEST_SUITE_P(Commands, PrinterStalls,
                         ::testing::Values(StalledLp{"NeverReadsAJobBiggerThanThePipe", Behaviour::Hangs, 200},
                                           StalledLp{"NeverEndsAfterASmallJob", Behaviour::Hangs, 3},
                                           StalledLp{"IgnoresSigterm", Behaviour::IgnoresSignals, 200}),
                         test::caseName);

// The limit counts from the last byte the command took, not from the start.
TEST(Printer, ACommandThatReadsSlowlyButSteadilyIsNotStalled) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    StandInLp lp(Behaviour::ReadsSlowly);
    TextFile printer = openPrinter("LIST.TAG", 300ms);
    const auto start = std::chrono::steady_clock::now();
    const std::string line(1000, 'p');
    for (int i = 0; i < 200; ++i) printer.writeLine(line);
    printer.close();
    EXPECT_GT(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_TRUE(noChildLeft());
}

TEST(Printer, ClosingQuietlyStopsTheCommandWithoutThrowing) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    StandInLp lp(Behaviour::IgnoresSignals);
    TextFile printer = openPrinter("LIST.TAG");
    printer.writeLine("half a job");
    ASSERT_TRUE(runningStandIn(lp).has_value());
    printer.closeQuietly();
    EXPECT_FALSE(printer.isOpen());
    EXPECT_TRUE(lp.gone());
    EXPECT_TRUE(noChildLeft());
}

}  // namespace
}  // namespace kelpin
