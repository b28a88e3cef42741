// One tag file shared by several runs of the real program, as two lists of
// one folder or two users on one list share it: a failed tag cuts off only
// its own bytes, two runs starting together write one header, and each line
// goes to the file the tag name names when it is written, whatever another
// run or program did to the file in between.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "screen_prompts.h"
#include "small_disk.h"
#include "support/temporary_directory.h"
#include "tag_file_runs.h"

namespace kelpin::e2e {
namespace {

const std::string firstLine = "KELP.ZIP  Seaweed recipes";
const std::string secondLine = "DUNE.ZIP  Sand dune maps";
// Longer than a page of memory: on a full tmpfs it needs a page that is not
// there, while the short lines fit into the tag file's last page.
const std::string longLine = "TIDES.ARJ " + std::string(6000, 't');
const std::string list = firstLine + "\r\n" + secondLine + "\r\n" + longLine + "\r\n";

class SharedTagFile : public ::testing::Test {
protected:
    test::TemporaryDirectory dir;
};

// The other run's lines were appended after this run opened the tag file;
// the disk then refuses this run's long line part-way.
TEST_F(SharedTagFile, AFailedTagOnAFullDiskCutsOffOnlyItsOwnBytes) {
    const std::string disk = dir.path() + "/DISK";
    const SmallDisk small(disk);
    if (!small.whyNot().empty()) GTEST_SKIP() << "needs root to mount a small tmpfs: " << small.whyNot();
    dir.writeFile("DISK/FILES.LST", list);
    {
        TagRun failing(disk);
        ASSERT_NO_FATAL_FAILURE(failing.toMenu());
        ASSERT_NO_FATAL_FAILURE(failing.page());
        TagRun other(disk);
        ASSERT_NO_FATAL_FAILURE(other.toMenu());
        ASSERT_NO_FATAL_FAILURE(other.page());
        ASSERT_NO_FATAL_FAILURE(other.tag("A", firstLine));
        ASSERT_NO_FATAL_FAILURE(other.tag("B", secondLine));
        small.fill();
        ASSERT_NO_FATAL_FAILURE(failing.failingTag("C"));
        ASSERT_NO_FATAL_FAILURE(failing.quitFromNotFound());
        ASSERT_NO_FATAL_FAILURE(other.quitFromPage());
    }
    small.empty();
    EXPECT_EQ(headerLines(dir.readFile("DISK/FILES.TAG")),
              headerOf("FILES.LST") + firstLine + "\r\n" + secondLine + "\r\n");
}

// Whether a run has the file open, as /proc tells.
bool holdsOpen(pid_t pid, const std::string& path) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        if (std::filesystem::read_symlink(entry.path(), error) == path) return true;
    }
    return false;
}

// Both runs open the empty tag file while the test holds its lock, so both
// must decide whether to write the header under the lock, one after the
// other, once the test lets go: no timing decides whether they met.
TEST(SharedNewTagFile, TwoRunsStartingTogetherWriteTheHeaderOnce) {
    test::TemporaryDirectory dir;
    dir.writeFile("FILES.LST", list);
    dir.writeFile("FILES.TAG", "");
    const std::string tagPath = std::filesystem::canonical(dir.path() + "/FILES.TAG").string();
    const int held = ::open(tagPath.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    TagRun first(dir.path());
    TagRun second(dir.path());
    for (TagRun* run : {&first, &second}) ASSERT_NO_FATAL_FAILURE(run->name("files.lst"));
    const bool bothOpen = first.session().waitUntil(
        [&] { return holdsOpen(first.session().pid(), tagPath) && holdsOpen(second.session().pid(), tagPath); });
    EXPECT_EQ(dir.readFile("FILES.TAG"), "");
    ::close(held);
    ASSERT_TRUE(bothOpen) << first.session().screenText() << second.session().screenText();
    ASSERT_NO_FATAL_FAILURE(first.expect(prompt::mainMenu));
    ASSERT_NO_FATAL_FAILURE(second.expect(prompt::mainMenu));
    ASSERT_NO_FATAL_FAILURE(first.quitFromMenu());
    ASSERT_NO_FATAL_FAILURE(second.quitFromMenu());
    EXPECT_EQ(headerLines(dir.readFile("FILES.TAG")), headerOf("FILES.LST"));
}

// What happens to the tag file between two tags of one run.
struct NameChange {
    const char* name;
    std::function<void(const test::TemporaryDirectory&)> change;
    std::string tagFileAfter;      // with the header's date and time in the fixed form
    std::string renamedFileAfter;  // OLD.TAG, "" when there is none
    // The file the tag name names afterwards, as stored.
    std::string storedTagName = "FILES.TAG";
};

void PrintTo(const NameChange& c, std::ostream* out) { *out << c.name; }

const std::string header = headerOf("FILES.LST");
const std::string elsewhere = "<<<  someone else's list  >>>\r\nSTRAY.ZIP  left here\r\n";

void eraseInAnotherRun(const test::TemporaryDirectory& dir) {
    TagRun eraser(dir.path());
    ASSERT_NO_FATAL_FAILURE(eraser.toMenu());
    ASSERT_NO_FATAL_FAILURE(eraser.answer("E", prompt::erased("FILES.TAG")));
    ASSERT_NO_FATAL_FAILURE(eraser.expect(prompt::mainMenu));
    ASSERT_NO_FATAL_FAILURE(eraser.quitFromMenu());
}

const NameChange nameChanges[] = {
    {"Removed", [](const auto& dir) { std::filesystem::remove(dir.path() + "/FILES.TAG"); },
     header + secondLine + "\r\n", ""},
    {"Renamed", [](const auto& dir) { std::filesystem::rename(dir.path() + "/FILES.TAG", dir.path() + "/OLD.TAG"); },
     header + secondLine + "\r\n", header + firstLine + "\r\n"},
    {"ReplacedByAnotherFile",
     [](const auto& dir) {
         dir.writeFile("NEW.TAG", elsewhere);
         std::filesystem::rename(dir.path() + "/NEW.TAG", dir.path() + "/FILES.TAG");
     },
     elsewhere + secondLine + "\r\n", ""},
    {"EmptiedInPlace", [](const auto& dir) { dir.writeFile("FILES.TAG", ""); }, header + secondLine + "\r\n", ""},
    {"ErasedByAnotherRun", eraseInAnotherRun, header + secondLine + "\r\n", ""},
    // The name matches a file without regard to case.
    {"ReplacedUnderAnotherCase",
     [](const auto& dir) {
         std::filesystem::remove(dir.path() + "/FILES.TAG");
         dir.writeFile("files.tag", elsewhere);
     },
     elsewhere + secondLine + "\r\n", "", "files.tag"},
};

class TagFileNameChange : public SharedTagFile, public ::testing::WithParamInterface<NameChange> {};

TEST_P(TagFileNameChange, TheNextTagGoesToTheFileTheNameNamesAfterAHeader) {
    const NameChange& c = GetParam();
    dir.writeFile("FILES.LST", list);
    TagRun run(dir.path());
    ASSERT_NO_FATAL_FAILURE(run.toMenu());
    ASSERT_NO_FATAL_FAILURE(run.page());
    ASSERT_NO_FATAL_FAILURE(run.tag("A", firstLine));
    ASSERT_NO_FATAL_FAILURE(c.change(dir));
    ASSERT_NO_FATAL_FAILURE(run.tag("B", secondLine));
    ASSERT_NO_FATAL_FAILURE(run.quitFromPage());
    EXPECT_EQ(headerLines(dir.readFile(c.storedTagName)), c.tagFileAfter);
    EXPECT_EQ(std::filesystem::exists(dir.path() + "/FILES.TAG"), c.storedTagName == "FILES.TAG");
    if (c.renamedFileAfter.empty()) {
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/OLD.TAG"));
    } else {
        EXPECT_EQ(headerLines(dir.readFile("OLD.TAG")), c.renamedFileAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, TagFileNameChange, ::testing::ValuesIn(nameChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program holds the tag file's lock while a tag is due: the line
// waits for it, and the run still ends at once on a signal.
struct LockCase {
    const char* name;
    bool signalWhileWaiting;  // SIGTERM, otherwise the lock is let go
};

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class TagFileLockedElsewhere : public SharedTagFile, public ::testing::WithParamInterface<LockCase> {};

TEST_P(TagFileLockedElsewhere, TheTagWaitsForTheLockAndASignalStillEndsTheRun) {
    dir.writeFile("FILES.LST", list);
    TagRun run(dir.path());
    ASSERT_NO_FATAL_FAILURE(run.toMenu());
    ASSERT_NO_FATAL_FAILURE(run.page());
    const std::string before = dir.readFile("FILES.TAG");

    const int holder = ::open((dir.path() + "/FILES.TAG").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    run.session().type("A\r");
    // Time enough for a write that did not wait to reach the file; the screen
    // shows the line only once the pause after the write has begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(dir.readFile("FILES.TAG"), before);
    if (GetParam().signalWhileWaiting) {
        run.session().sendSignal(SIGTERM);
        ASSERT_NO_FATAL_FAILURE(run.endWith("", 128 + SIGTERM));
        ::close(holder);
        EXPECT_EQ(dir.readFile("FILES.TAG"), before);
    } else {
        ::close(holder);
        ASSERT_TRUE(run.session().waitUntil([&] { return run.session().rowText(23) == firstLine; }));
        ASSERT_TRUE(run.session().waitUntil([&] { return run.session().rowText(23).empty(); }));
        ASSERT_NO_FATAL_FAILURE(run.quitFromPage());
        EXPECT_EQ(dir.readFile("FILES.TAG"), before + firstLine + "\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, TagFileLockedElsewhere,
                         ::testing::Values(LockCase{"LetGo", false}, LockCase{"Sigterm", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The size of the file, -1 when there is none.
std::int64_t sizeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// Whether the process is stopped, as /proc tells: a write under way when it
// was sent SIGSTOP ends first.
bool isStopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && line.compare(nameEnd, 3, ") T") == 0;
}

ino_t inodeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// One run erases while another is appending a long tag under the lock, held
// there (stopped) mid-copy: the erase waits for the lock with the notice, the
// tag confirmed before the erase went with it, and a tag confirmed after it
// is in the file, which was emptied in place to the erasing run's header.
TEST(EraseWhileTagging, WaitsForTheLockAndEmptiesTheFileInPlace) {
    test::TemporaryDirectory dir;
    const std::string longTag = "LONG.ARJ  " + std::string(std::size_t{64} << 20, 'l');
    dir.writeFile("FILES.LST", longTag + "\r\n" + firstLine + "\r\n");
    const std::string tagPath = dir.path() + "/FILES.TAG";
    TagRun tagging(dir.path());
    ASSERT_NO_FATAL_FAILURE(tagging.toMenu());
    ASSERT_NO_FATAL_FAILURE(tagging.page());
    TagRun erasing(dir.path());
    ASSERT_NO_FATAL_FAILURE(erasing.toMenu());
    const std::int64_t headerSize = sizeOf(tagPath);
    const ino_t inode = inodeOf(tagPath);

    // Stopped once the copy has begun: it holds the lock until it goes on.
    tagging.session().type("A\r");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sizeOf(tagPath) == headerSize && std::chrono::steady_clock::now() < giveUp) {
    }
    ASSERT_EQ(::kill(tagging.session().pid(), SIGSTOP), 0);
    ASSERT_TRUE(erasing.session().waitUntil([&] { return isStopped(tagging.session().pid()); }));
    const std::int64_t stoppedAt = sizeOf(tagPath);
    ASSERT_LT(stoppedAt, headerSize + static_cast<std::int64_t>(longTag.size()))
        << "the copy ended before the test could stop it";

    erasing.session().type("E\r");
    ASSERT_NO_FATAL_FAILURE(erasing.expect(prompt::lockWait("FILES.TAG")));
    EXPECT_EQ(erasing.session().findText(prompt::erased("FILES.TAG")), std::nullopt);
    EXPECT_EQ(sizeOf(tagPath), stoppedAt);
    ASSERT_EQ(::kill(tagging.session().pid(), SIGCONT), 0);
    ASSERT_NO_FATAL_FAILURE(erasing.expect(prompt::erased("FILES.TAG")));
    // The tagging run's line came before the erase, so it is gone with it.
    ASSERT_NO_FATAL_FAILURE(tagging.expect(prompt::page));
    ASSERT_NO_FATAL_FAILURE(erasing.expect(prompt::mainMenu));
    EXPECT_EQ(headerLines(dir.readFile("FILES.TAG")), headerOf("FILES.LST"));
    EXPECT_EQ(inodeOf(tagPath), inode);

    ASSERT_NO_FATAL_FAILURE(tagging.tag("B", firstLine));
    EXPECT_EQ(headerLines(dir.readFile("FILES.TAG")), headerOf("FILES.LST") + firstLine + "\r\n");
    EXPECT_EQ(inodeOf(tagPath), inode);
    ASSERT_NO_FATAL_FAILURE(tagging.quitFromPage());
    ASSERT_NO_FATAL_FAILURE(erasing.quitFromMenu());
}

}  // namespace
}  // namespace kelpin::e2e
