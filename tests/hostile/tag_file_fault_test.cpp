// A tagged line that the disk refuses part-way must leave the tag file as it
// was before that line: the failure goes to the not-found screen, and the
// next run appends whole lines after the old content.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "screens/not_found.h"
#include "support/case_name.h"
#include "support/child_run.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/tag_file_header.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::PrintTo;
using test::readBytes;
using test::writeBytes;

const std::string oldTags =
    test::tagFileHeader("DISK\\FILES.LST", "01-02-1993", "10:00:00") + "OLD.ZIP   tagged last year\r\n";
const std::string shortLine = "KELP.ZIP  Seaweed recipes";
// Longer than a page of memory, so on a full tmpfs it needs pages that are
// not there, while the short line fits into the tag file's last page.
const std::string longLine = "TIDES.ARJ " + std::string(6000, 't');
const std::string list = shortLine + "\r\n" + longLine + "\r\n";

// What makes the disk refuse the long line while the short one fits.
struct Fault {
    const char* name;
    // Run in the child before the files are made: "" or why the fault cannot
    // be made here, for the skip message.
    std::string (*prepareDisk)();
    // Sets the fault once the files are there, and takes it away.
    void (*start)();
    void (*stop)();
};

std::string systemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A 64 KiB tmpfs on DISK, in a mount namespace of the child's own, so it is
// gone with the child and nobody else sees it. Needs CAP_SYS_ADMIN.
std::string mountSmallTmpfs() {
    if (::unshare(CLONE_NEWNS) != 0) return systemError("unshare(CLONE_NEWNS)");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return systemError("private mounts");
    if (::mount("kelpin-test", "DISK", "tmpfs", 0, "size=64k,mode=0755") != 0) return systemError("mount tmpfs");
    return "";
}

// Writes a page at a time until the file system has no page left.
void fillDisk() {
    const int fd = ::open("DISK/FILLER", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string page(4096, 'f');
    while (fd >= 0 && ::write(fd, page.data(), page.size()) > 0) {
    }
    ::close(fd);
}

void emptyDisk() { std::filesystem::remove("DISK/FILLER"); }

rlimit previousLimit{};

// The limit falls part-way through the long line. SIGXFSZ at its default, as
// a user's shell leaves it: the program itself must keep it from ending the
// run, so that the write fails with EFBIG instead.
void limitFileSize() {
    std::signal(SIGXFSZ, SIG_DFL);
    ::getrlimit(RLIMIT_FSIZE, &previousLimit);
    rlimit lowered = previousLimit;
    lowered.rlim_cur = oldTags.size() + shortLine.size() + 2 + 100;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
}

void restoreFileSize() { ::setrlimit(RLIMIT_FSIZE, &previousLimit); }

const Fault faults[] = {
    {"FullTmpfs", mountSmallTmpfs, fillDisk, emptyDisk},
    {"FileSizeLimit", [] { return std::string(); }, limitFileSize, restoreFileSize},
};

// One run: the list's name, page it, tag each letter, then the keys that follow.
struct RunReport {
    bool ended = false;
    bool notFoundShown = false;
    std::string tags;
};

RunReport tagAndLeave(const std::string& letters, const std::string& after) {
    test::ProgramRun program;
    program.terminal.line("disk\\files.lst").line("A");
    for (const char letter : letters) program.terminal.line(std::string(1, letter)).idle(3000);
    program.terminal.type(after);
    RunReport report;
    report.ended = program.run();
    report.notFoundShown = program.lastFrameShowing(notFoundLine) != nullptr;
    report.tags = readBytes("DISK/FILES.TAG");
    return report;
}

std::string describe(const RunReport& report) {
    return std::string(report.ended ? "ended" : "still waiting") +
           (report.notFoundShown ? ", not-found screen" : ", no not-found screen") + ", tag file:\n" + report.tags;
}

class TagFileFault : public ::testing::TestWithParam<Fault> {
protected:
    test::TemporaryDirectory dir{test::asCurrentDirectory};
};

TEST_P(TagFileFault, LeavesTheTagFileAsBeforeTheLineAndTheNextRunAppendsWholeLines) {
    const Fault& fault = GetParam();
    std::filesystem::create_directory("DISK");
    const auto outcome = test::runInChild([&] {
        if (const std::string why = fault.prepareDisk(); !why.empty()) return "skip: " + why;
        writeBytes("DISK/FILES.LST", list);
        writeBytes("DISK/FILES.TAG", oldTags);
        fault.start();
        // The short line fits, the long one fails: the not-found screen, then X.
        const RunReport faulty = tagAndLeave("AB", "X\r");
        fault.stop();
        const RunReport next = tagAndLeave("BA", "X\rF\r");
        return describe(faulty) + "\n--\n" + describe(next);
    });
    ASSERT_TRUE(outcome.finished) << outcome.ending;
    if (outcome.output.starts_with("skip: ")) {
        GTEST_SKIP() << "needs root to mount a small tmpfs (" << outcome.output.substr(6)
                     << "); the file size limit case makes the same fault without it";
    }
    const std::string afterFault = oldTags + shortLine + "\r\n";
    EXPECT_EQ(outcome.output, describe({true, true, afterFault}) + "\n--\n" +
                                  describe({true, false, afterFault + longLine + "\r\n" + shortLine + "\r\n"}));
}

INSTANTIATE_TEST_SUITE_P(Faults, TagFileFault, ::testing::ValuesIn(faults), test::caseName);

// A new tag file whose header line the disk refuses stays empty, and the
// next start-up writes the header whole.
TEST(TagFileFaultAtStartUp, AHeaderThatDoesNotFitLeavesAnEmptyTagFile) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    std::filesystem::create_directory("DISK");
    const auto outcome = test::runInChild([] {
        if (const std::string why = mountSmallTmpfs(); !why.empty()) return "skip: " + why;
        writeBytes("DISK/FILES.LST", list);
        fillDisk();
        test::ProgramRun faulty;
        faulty.terminal.line("disk\\files.lst").idle(1000).line("x");
        const bool firstEnded = faulty.run();
        const std::string afterFault = readBytes("DISK/FILES.TAG");
        emptyDisk();
        test::ProgramRun next;
        next.terminal.line("disk\\files.lst").line("F");
        const bool nextEnded = next.run();
        return std::string(faulty.lastFrameShowing(notFoundLine) ? "not found" : "no not-found screen") +
               (firstEnded ? ", ended" : ", still waiting") + " [" + afterFault + "] then " +
               (nextEnded ? "ended" : "still waiting") + " [" + readBytes("DISK/FILES.TAG") + "]";
    });
    ASSERT_TRUE(outcome.finished) << outcome.ending;
    if (outcome.output.starts_with("skip: ")) {
        GTEST_SKIP() << "needs root to mount a small tmpfs: " << outcome.output.substr(6);
    }
    EXPECT_EQ(outcome.output, "not found, ended [] then ended [" + test::tagFileHeader("DISK\\FILES.LST") + "]");
}

}  // namespace
}  // namespace kelpin
