// A signal ends the real program at once also while it reads a line of some
// gibibytes, which takes seconds: to show a page of the list, to view the
// tag file or to print it. The lines are holes of a sparse file, which cost
// no disk; the bound is far below the reading's time.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "journey.h"
#include "screen_prompts.h"
#include "support/file_bytes.h"
#include "support/stand_in_lp.h"
#include "support/tag_file_header.h"

namespace kelpin::e2e {
namespace {

using namespace std::chrono_literals;

// Read in several seconds even on a fast machine.
constexpr std::int64_t hugeLength = std::int64_t{8} << 30;
const std::string hugeStart = "HUGE.ARJ  ";
const std::string storedHeader = test::tagFileHeaderLine("FILES.LST", "07-03-1993", "21:05:09");

// Whether the process runs (or waits for the disk) rather than sleeps, as it
// does in any wait for a key or for lp.
bool isBusy(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && (line[end + 2] == 'R' || line[end + 2] == 'D');
}

enum class Work { page, tagFileView, print };

struct ReadingCase {
    const char* name;
    Work work;
    const char* menuLetter;
};

class SignalWhileReadingAHugeLine : public Journey, public ::testing::WithParamInterface<ReadingCase> {
protected:
    // Where the huge line is: in the list for a page, else in the tag file.
    void writeFiles() {
        const std::string hugeIn = GetParam().work == Work::page ? "/files.lst" : "/FILES.TAG";
        const std::string before = GetParam().work == Work::page ? "" : storedHeader + "\r\n";
        test::writeSparseBytes(dir.path() + hugeIn, before + hugeStart, hugeLength - std::ssize(hugeStart),
                               "\r\nLAST.ZIP  The end\r\n");
        if (GetParam().work != Work::page) dir.writeFile("files.lst", numberedList(5));
    }
};

TEST_P(SignalWhileReadingAHugeLine, EndsTheRunWithinASecond) {
    ASSERT_NO_FATAL_FAILURE(writeFiles());
    // An lp that reads nothing: the header line fits in its pipe, and the
    // huge line is read before anything more is sent.
    const test::StandInLp lp(test::StandInLp::Behaviour::Hangs, dir.path() + "/stand-in-lp");
    Launch launch;
    launch.environment = {{"PATH", lp.searchPath()}};
    session = std::make_unique<PtySession>(KELPIN_BINARY, dir.path(), launch);
    ASSERT_TRUE(session->waitForText(prompt::listName)) << session->screenText();
    session->type("files.lst\r");
    ASSERT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
    const std::int64_t tagFileBefore = test::sizeOfFile(dir.path() + "/FILES.TAG");

    session->type(std::string(GetParam().menuLetter) + "\r");
    if (GetParam().work == Work::print) {
        ASSERT_TRUE(session->waitUntil([&] { return lp.running().has_value(); })) << session->screenText();
    }
    // Well into the reading, which takes seconds.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(isBusy(session->pid())) << "not reading:\n" << session->screenText();
    session->sendSignal(SIGTERM);
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(session->waitForExit().has_value()) << session->screenText();
    const auto took = std::chrono::steady_clock::now() - sent;
    std::printf("ended %.0f ms after SIGTERM\n", std::chrono::duration<double, std::milli>(took).count());
    EXPECT_LT(took, 1s);
    ASSERT_NO_FATAL_FAILURE(expectEndedBy(SIGTERM));
    EXPECT_EQ(test::sizeOfFile(dir.path() + "/FILES.TAG"), tagFileBefore);
}

INSTANTIATE_TEST_SUITE_P(Works, SignalWhileReadingAHugeLine,
                         ::testing::Values(ReadingCase{"PageOfTheList", Work::page, "A"},
                                           ReadingCase{"TagFileView", Work::tagFileView, "C"},
                                           ReadingCase{"Printing", Work::print, "D"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelpin::e2e
