// A run killed outright (SIGKILL, nothing to catch) while it copies a huge
// line into the tag file leaves part of the line there, without its line
// end. The next run must leave the tag file whole: the part cut off, its own
// tag after what was finished, and a line on standard error that says how
// many bytes went. While it writes, the lock keeps every other open out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include "files/file_appender.h"
#include "support/file_bytes.h"
#include "support/temporary_directory.h"
#include "tag_file_runs.h"

namespace kelpin::e2e {
namespace {

const std::string smallLine = "SMALL.ZIP  A small one";
const std::string hugeStart = "HUGE.ARJ  ";
// Far more than can be copied before the kill: a sparse gibibyte.
constexpr std::int64_t hugeLength = std::int64_t{1} << 30;
constexpr std::int64_t grownBeforeTheKill = std::int64_t{4} << 20;

TEST(TagKilled, LeavesAPartThatTheNextRunCutsOffAndNames) {
    test::TemporaryDirectory dir;
    test::writeSparseBytes(dir.path() + "/FILES.LST", smallLine + "\r\n" + hugeStart,
                           hugeLength - std::ssize(hugeStart), "\r\nLAST.ZIP\r\n");
    const std::string tagPath = dir.path() + "/FILES.TAG";

    TagRun killed(dir.path());
    ASSERT_NO_FATAL_FAILURE(killed.toMenu());
    ASSERT_NO_FATAL_FAILURE(killed.page());
    const std::string before = dir.readFile("FILES.TAG");
    killed.session().type("B\r");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (test::sizeOfFile(tagPath) < std::ssize(before) + grownBeforeTheKill &&
           std::chrono::steady_clock::now() < giveUp) {
    }
    // While the line is written, the lock keeps out any other open of the
    // file, one that asks to share it too.
    {
        const int other = ::open(tagPath.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        EXPECT_NE(::flock(other, LOCK_SH | LOCK_NB), 0) << "the lock was shared while a line was written";
        ::close(other);
    }
    killed.session().sendSignal(SIGKILL);
    const auto end = killed.session().waitForExit();
    ASSERT_TRUE(end.has_value());
    ASSERT_EQ(end->signal, SIGKILL) << "the tag was over before the kill";
    const std::string left = dir.readFile("FILES.TAG");
    ASSERT_GE(std::ssize(left), std::ssize(before) + grownBeforeTheKill);
    ASSERT_LT(std::ssize(left), std::ssize(before) + hugeLength) << "the whole line was copied before the kill";
    ASSERT_EQ(left.substr(0, before.size()), before);
    const std::int64_t partLength = std::ssize(left) - std::ssize(before);

    TagRun next(dir.path());
    ASSERT_NO_FATAL_FAILURE(next.toMenu());
    ASSERT_NO_FATAL_FAILURE(next.page());
    ASSERT_NO_FATAL_FAILURE(next.tag("A", smallLine));
    ASSERT_NO_FATAL_FAILURE(next.quitFromPage());
    EXPECT_TRUE(dir.readFile("FILES.TAG") == before + smallLine + "\r\n")
        << test::sizeOfFile(tagPath) << " bytes, not " << before.size() + smallLine.size() + 2;
    const std::string note = "kelpin: " + unfinishedTagNote("FILES.TAG", partLength) + "\r\n";
    EXPECT_TRUE(next.session().rawOutput().ends_with(note)) << "not at the end: " << note;
}

}  // namespace
}  // namespace kelpin::e2e
