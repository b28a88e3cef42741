// Every failure says why: the not-found screen stays as it is, and once the
// closing screen is drawn, one line on standard error names the file and
// the system's reason. The real program on real limits, a real full disk,
// real files of every kind, and as another user (nobody) with every way a
// home folder can fail.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "other_user.h"
#include "screen_prompts.h"
#include "small_disk.h"
#include "support/case_name.h"
#include "support/file_bytes.h"
#include "support/sanitizers.h"
#include "support/temporary_directory.h"
#include "tag_file_runs.h"

namespace kelpin::e2e {
namespace {

using test::PrintTo;

const std::string list = "KELP.ZIP  Seaweed recipes\r\n";

// The folders of a case: the list's, which nobody may not write in, and a
// home folder of nobody's.
struct Folders {
    std::string root;
    std::string lists = root + "/lists";
    std::string home = root + "/home";

    // Where the tag file goes in a data folder.
    std::string placeIn(const std::string& dataHome) const {
        return dataHome + "/kelpin/tags" + std::filesystem::canonical(lists).string() + "/FILES.TAG";
    }
};

std::string passwordHomeOfNobody() {
    const passwd* entry = ::getpwuid(nobody);
    return entry != nullptr ? entry->pw_dir : "";
}

struct ReasonCase {
    const char* name;
    bool asNobody;
    // Makes what fails, and sets what the run needs; "" or why the case
    // cannot be made here.
    std::function<std::string(const Folders&, Launch&)> make;
    // The line that must follow the closing screen, without "kelpin: ".
    std::function<std::string(const Folders&)> line;
};

// A socket bound to the path, left there once its descriptor is closed.
std::string makeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound ? "" : "bind: " + std::string(std::strerror(errno));
}

// The line of a run whose home folder is that, where nobody may not make the
// folder on the way.
std::string folderRefused(const Folders& folders, const std::string& home, const std::string& folder) {
    return folders.placeIn(home + "/.local/share") + ": cannot make the folder " + folder + ": Permission denied";
}

std::string whyNoPasswordHome() {
    return passwordHomeOfNobody().empty() ? "the password database names no home of nobody's" : "";
}

// nobody's home in the password database does not exist, and nobody may not
// make it.
std::string refusedInPasswordHome(const Folders& folders) {
    return folderRefused(folders, passwordHomeOfNobody(), passwordHomeOfNobody());
}

const ReasonCase reasonCases[] = {
    {"NoList", false,
     [](const Folders& f, Launch&) {
         std::filesystem::remove(f.lists + "/FILES.LST");
         return "";
     },
     [](const Folders&) { return "FILES.LST: No such file or directory"; }},
    {"FileSizeLimit", false,
     [](const Folders&, Launch& launch) {
         launch.limits = {{RLIMIT_FSIZE, 20}};
         return "";
     },
     [](const Folders&) { return "FILES.TAG: File too large"; }},
    {"TagFileIsAFolder", false,
     [](const Folders& f, Launch&) {
         std::filesystem::create_directory(f.lists + "/FILES.TAG");
         return "";
     },
     [](const Folders&) { return "FILES.TAG: is a folder, not a file"; }},
    {"TagFileIsAFifo", false,
     [](const Folders& f, Launch&) {
         return ::mkfifo((f.lists + "/FILES.TAG").c_str(), 0644) == 0 ? "" : "mkfifo failed";
     },
     [](const Folders&) { return "FILES.TAG: is a FIFO (a named pipe), not a file"; }},
    {"TagFileIsASocket", false, [](const Folders& f, Launch&) { return makeSocket(f.lists + "/FILES.TAG"); },
     [](const Folders&) { return "FILES.TAG: is a socket, not a file"; }},
    {"TagFileIsADevice", false,
     [](const Folders& f, Launch&) {
         // The device of /dev/null, made here.
         return ::mknod((f.lists + "/FILES.TAG").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0 ? "" : "mknod failed";
     },
     [](const Folders&) { return "FILES.TAG: is a device, not a file"; }},
    {"HomeUnset", true,
     [](const Folders&, Launch& launch) {
         launch.unsetVariables = {"HOME"};
         return whyNoPasswordHome();
     },
     refusedInPasswordHome},
    // Taken as unset.
    {"HomeRelative", true,
     [](const Folders&, Launch& launch) {
         launch.environment["HOME"] = "home";
         return whyNoPasswordHome();
     },
     refusedInPasswordHome},
    {"HomeReadOnly", true,
     [](const Folders& f, Launch&) {
         ::chmod(f.home.c_str(), 0500);
         return "";
     },
     [](const Folders& f) { return folderRefused(f, f.home, f.home + "/.local"); }},
    {"HomeMissing", true,
     [](const Folders& f, Launch& launch) {
         launch.environment["HOME"] = f.root + "/gone/home";
         return "";
     },
     [](const Folders& f) { return folderRefused(f, f.root + "/gone/home", f.root + "/gone"); }},
    {"DataHomeDangling", true,
     [](const Folders& f, Launch& launch) {
         std::filesystem::create_symlink(f.home + "/nowhere", f.home + "/data");
         launch.environment["XDG_DATA_HOME"] = f.home + "/data";
         return "";
     },
     [](const Folders& f) {
         return f.placeIn(f.home + "/data") + ": cannot open the folder " + f.home + "/data: No such file or directory";
     }},
};

class FailureReason : public ::testing::TestWithParam<ReasonCase> {
protected:
    void SetUp() override {
        if (GetParam().asNobody) {
            if (const std::string why = whyNotAsNobody(); !why.empty()) GTEST_SKIP() << why;
        }
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        std::filesystem::create_directory(folders.lists);
        test::writeBytes(folders.lists + "/FILES.LST", list);
        std::filesystem::create_directory(folders.home);
        if (GetParam().asNobody) {
            ASSERT_NO_FATAL_FAILURE(giveToNobody(folders.home, 0700));
        }
    }

    test::TemporaryDirectory dir;
    const Folders folders{dir.path()};
};

// The tail of what the program wrote: the end of the closing screen, then
// the line.
std::string tailOf(const std::string& output) {
    return output.substr(output.size() - std::min<std::size_t>(output.size(), 600));
}

// The run was given the list on its command line, which fails; the
// not-found screen says no more than ever, and leaving from there names the
// file and the reason.
void expectReasonAtTheEnd(TagRun& run, const std::string& line) {
    ASSERT_NO_FATAL_FAILURE(run.expect(prompt::notFound));
    ASSERT_NO_FATAL_FAILURE(run.expect(prompt::notFoundChoice));
    EXPECT_EQ(run.session().findText("kelpin:"), std::nullopt) << run.session().screenText();
    ASSERT_NO_FATAL_FAILURE(run.quitFromNotFound());
    // After the closing screen, and the one line there is.
    const std::string& output = run.session().rawOutput();
    const std::string expected = "\r\nkelpin: " + escapedForTerminal(line) + "\r\n";
    EXPECT_TRUE(output.ends_with(expected)) << "expected the end\n"
                                            << expected << "\nbut the output ended\n"
                                            << tailOf(output);
    EXPECT_LT(output.rfind(prompt::closing), output.size() - expected.size());
    EXPECT_EQ(output.find("kelpin: "), output.size() - expected.size() + 2);
}

TEST_P(FailureReason, TheLineAfterTheClosingScreenNamesTheFileAndTheReason) {
    Launch launch;
    launch.arguments = {"files.lst"};
    if (const std::string why = GetParam().make(folders, launch); !why.empty()) GTEST_SKIP() << why;
    std::string program = KELPIN_BINARY;
    if (GetParam().asNobody) {
        ::chmod(folders.lists.c_str(), 0555);
        launch.environment.emplace("HOME", folders.home);
        launch.environment.emplace("XDG_DATA_HOME", "");
        launch = asNobody(launch, program);
        program = setprivPath();
    }
    TagRun run(folders.lists, launch, program);
    ASSERT_NO_FATAL_FAILURE(expectReasonAtTheEnd(run, GetParam().line(folders)));
}

INSTANTIATE_TEST_SUITE_P(Failures, FailureReason, ::testing::ValuesIn(reasonCases), test::caseName);

// The disk is full before the tag file's header fits.
TEST(FailureReasonOfTheDisk, AFullDiskIsNamed) {
    test::TemporaryDirectory dir;
    const std::string disk = dir.path() + "/DISK";
    const SmallDisk small(disk);
    if (!small.whyNot().empty()) GTEST_SKIP() << "needs root to mount a small tmpfs: " << small.whyNot();
    test::writeBytes(disk + "/FILES.LST", list);
    small.fill();
    Launch launch;
    launch.arguments = {"files.lst"};
    TagRun run(disk, launch);
    ASSERT_NO_FATAL_FAILURE(expectReasonAtTheEnd(run, "FILES.TAG: No space left on device"));
}

// Too few descriptors for the list or the tag file, though enough for the
// terminal: whichever of them the limit stops is named.
TEST(FailureReasonOfTheDescriptors, TheOpenFileLimitIsNamed) {
    // The undefined-behaviour sanitizer looks at an object's type through a
    // pipe of its own: with no descriptor left it finds none and reports
    // every virtual call as a fault.
    if (test::addressSanitizer) GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
    test::TemporaryDirectory dir;
    test::writeBytes(dir.path() + "/FILES.LST", list);
    // The fewest that leave the terminal working; the test looks for them.
    for (rlim_t limit = 8; limit < 32; ++limit) {
        Launch launch;
        launch.limits = {{RLIMIT_NOFILE, limit}};
        TagRun run(dir.path(), launch);
        if (!run.session().waitForText(prompt::listName)) continue;
        run.session().type("files.lst\r");
        ASSERT_TRUE(run.session().waitUntil([&] {
            return run.session().findText(prompt::notFoundChoice) || run.session().findText(prompt::mainMenu);
        })) << run.session().screenText();
        if (run.session().findText(prompt::mainMenu)) FAIL() << "no limit failed a file, the last " << limit;
        ASSERT_NO_FATAL_FAILURE(run.quitFromNotFound());
        static const std::regex named("kelpin: FILES\\.(LST|TAG): Too many open files\r\n$");
        EXPECT_TRUE(std::regex_search(run.session().rawOutput(), named)) << tailOf(run.session().rawOutput());
        return;
    }
    FAIL() << "the terminal did not start under any limit tried";
}

}  // namespace
}  // namespace kelpin::e2e
