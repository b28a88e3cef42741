// Names at the prompt that lead to something other than a readable file list
// and a writable tag file: each must end on the not-found screen, at once,
// with any earlier tag file left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/posix_io.h"
#include "screens/not_found.h"
#include "support/case_name.h"
#include "support/child_run.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::PrintTo;
using test::readBytes;
using test::RunAs;
using test::writeBytes;

const std::string notFoundRow{notFoundLine};
const std::string aList = "KELP.ZIP  Seaweed recipes\r\n";
const std::string oldTags = "<<<  old header  >>>\r\nOLD.ZIP  kept\r\n";

void makeFifo(const char* name) {
    if (::mkfifo(name, 0666) != 0) throw std::runtime_error(std::string("mkfifo ") + name);
}

struct NotAListCase {
    const char* name;
    // Makes the files in the test's directory; a descriptor put into `held`
    // stays open while the program runs.
    void (*setup)(std::vector<UniqueFd>& held);
    const char* typedName;
    RunAs runAs;
};

const NotAListCase notAListCases[] = {
    {"ListIsADirectory", [](auto&) { std::filesystem::create_directory("FILES.LST"); }, "files.lst", RunAs::ThisUser},
    {"ListIsAFifoWithoutWriter", [](auto&) { makeFifo("FILES.LST"); }, "files.lst", RunAs::ThisUser},
    {"ListIsAFifoWithAWriter",
     [](auto& held) {
         makeFifo("FILES.LST");
         // Reading and writing, so the FIFO has a writer that never writes.
         held.emplace_back(::open("FILES.LST", O_RDWR | O_NONBLOCK));
     },
     "files.lst", RunAs::ThisUser},
    {"ListIsAnEndlessDevice", [](auto&) { std::filesystem::create_symlink("/dev/zero", "FILES.LST"); }, "files.lst",
     RunAs::ThisUser},
    {"ListIsASymbolicLinkToItself", [](auto&) { std::filesystem::create_symlink("FILES.LST", "FILES.LST"); },
     "files.lst", RunAs::ThisUser},
    {"ListIsUnreadable",
     [](auto&) {
         writeBytes("FILES.LST", aList);
         std::filesystem::permissions("FILES.LST", std::filesystem::perms::none);
     },
     "files.lst", RunAs::NotRoot},
    {"TagFileIsADirectory",
     [](auto&) {
         writeBytes("FILES.LST", aList);
         std::filesystem::create_directory("FILES.TAG");
     },
     "files.lst", RunAs::ThisUser},
    {"TagFileIsAFifo",
     [](auto&) {
         writeBytes("FILES.LST", aList);
         makeFifo("FILES.TAG");
     },
     "files.lst", RunAs::ThisUser},
    {"TagFileIsANullDevice",
     [](auto&) {
         writeBytes("FILES.LST", aList);
         std::filesystem::create_symlink("/dev/null", "FILES.TAG");
     },
     "files.lst", RunAs::ThisUser},
    {"TagFileIsReadOnly",
     [](auto&) {
         writeBytes("FILES.LST", aList);
         writeBytes("FILES.TAG", oldTags);
         std::filesystem::permissions("FILES.TAG", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
     },
     "files.lst", RunAs::NotRoot},
    {"TagDirectoryIsReadOnly",
     [](auto&) {
         std::filesystem::create_directory("AREA");
         writeBytes("AREA/FILES.LST", aList);
         std::filesystem::permissions("AREA", std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                  std::filesystem::perms::group_exec |
                                                  std::filesystem::perms::others_read |
                                                  std::filesystem::perms::others_exec);
     },
     "area\\files.lst", RunAs::NotRoot},
};

class NotAFileList : public ::testing::TestWithParam<NotAListCase> {
protected:
    void SetUp() override {
        // Open to the user nobody, for the cases that run as nobody.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    }
    test::TemporaryDirectory dir{test::asCurrentDirectory};
};

// The run in the child: the name, then X on the not-found screen. What it
// reports: whether the program ended, and row 6 of the not-found screen.
std::string runToNotFound(const std::string& typedName) {
    test::ProgramRun program;
    program.terminal.line(typedName).idle(1000).line("x");
    const bool ended = program.run();
    const ScreenModel* notFound = program.lastFrameShowing(notFoundLine);
    return std::string(ended ? "ended" : "still waiting") + " | " +
           (notFound != nullptr ? test::rowFrom(*notFound, 6) : "no not-found screen");
}

TEST_P(NotAFileList, LeadsToTheNotFoundScreenAtOnce) {
    const NotAListCase& testCase = GetParam();
    std::vector<UniqueFd> held;
    testCase.setup(held);
    const bool tagFileWasThere = std::filesystem::is_regular_file("FILES.TAG");

    const auto outcome = test::runInChild([&] { return runToNotFound(testCase.typedName); }, testCase.runAs, 20);

    ASSERT_TRUE(outcome.finished) << outcome.ending;
    EXPECT_EQ(outcome.output, "ended | " + notFoundRow);
    if (tagFileWasThere) {
        EXPECT_EQ(readBytes("FILES.TAG"), oldTags);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, NotAFileList, ::testing::ValuesIn(notAListCases), test::caseName);

}  // namespace
}  // namespace kelpin
