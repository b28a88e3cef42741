// Whoever can write in the list's folder (a BBS upload folder) can plant a
// tag file there. The real program refuses a tag file that is a symbolic
// link, dangling or not, or has a second hard link, at start-up and between
// two tags, and never opens a FIFO or device planted as the list or the tag
// file: the not-found screen follows, and no file is touched or made.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "screen_prompts.h"
#include "support/temporary_directory.h"
#include "tag_file_runs.h"

namespace kelpin::e2e {
namespace {

const std::string firstLine = "KELP.ZIP  Seaweed recipes";
const std::string secondLine = "DUNE.ZIP  Sand dune maps";
const std::string list = firstLine + "\r\n" + secondLine + "\r\n";
const std::string precious = "the sysop's own file\r\n";

class PlantedTagFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir.writeFile("FILES.LST", list);
        std::filesystem::create_directory(path("ELSEWHERE"));
        dir.writeFile("ELSEWHERE/PRECIOUS.TXT", precious);
    }
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }
    // A run that names the list and meets the not-found screen at once.
    void expectRefusedAtStartUp() {
        TagRun run(dir.path());
        ASSERT_NO_FATAL_FAILURE(run.name("files.lst"));
        ASSERT_NO_FATAL_FAILURE(run.expect(prompt::notFound));
        ASSERT_NO_FATAL_FAILURE(run.expect(prompt::notFoundChoice));
        ASSERT_NO_FATAL_FAILURE(run.quitFromNotFound());
    }

    test::TemporaryDirectory dir;
};

struct Plant {
    const char* name;
    // Makes FILES.TAG in the folder; "" or why it cannot be made here.
    std::string (*plant)(const std::string& folder);
    const char* madeFileThatMustNotExist;  // in the folder, or nullptr
};

void PrintTo(const Plant& c, std::ostream* out) { *out << c.name; }

std::string failure(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

const Plant plants[] = {
    {"SymbolicLinkToAFile",
     [](const std::string& folder) {
         return ::symlink("ELSEWHERE/PRECIOUS.TXT", (folder + "/FILES.TAG").c_str()) == 0 ? "" : failure("symlink");
     },
     nullptr},
    {"DanglingSymbolicLink",
     [](const std::string& folder) {
         return ::symlink("ELSEWHERE/MADE.TXT", (folder + "/FILES.TAG").c_str()) == 0 ? "" : failure("symlink");
     },
     "ELSEWHERE/MADE.TXT"},
    {"HardLink",
     [](const std::string& folder) {
         return ::link((folder + "/ELSEWHERE/PRECIOUS.TXT").c_str(), (folder + "/FILES.TAG").c_str()) == 0
                    ? ""
                    : failure("link");
     },
     nullptr},
    // The null device's numbers, made here; mknod needs CAP_MKNOD.
    {"CharacterDevice",
     [](const std::string& folder) {
         return ::mknod((folder + "/FILES.TAG").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? "" : failure("mknod");
     },
     nullptr},
};

class PlantedBeforeStart : public PlantedTagFile, public ::testing::WithParamInterface<Plant> {};

TEST_P(PlantedBeforeStart, IsRefusedAndNothingIsWrittenOrMade) {
    const Plant& c = GetParam();
    if (const std::string why = c.plant(dir.path()); !why.empty()) GTEST_SKIP() << "cannot plant it here: " << why;
    struct stat plantedBefore {};
    ASSERT_EQ(::lstat(path("FILES.TAG").c_str(), &plantedBefore), 0);
    ASSERT_NO_FATAL_FAILURE(expectRefusedAtStartUp());
    EXPECT_EQ(dir.readFile("ELSEWHERE/PRECIOUS.TXT"), precious);
    if (c.madeFileThatMustNotExist) {
        EXPECT_FALSE(std::filesystem::exists(path(c.madeFileThatMustNotExist)));
    }
    struct stat plantedAfter {};
    ASSERT_EQ(::lstat(path("FILES.TAG").c_str(), &plantedAfter), 0);
    EXPECT_EQ(plantedAfter.st_ino, plantedBefore.st_ino);
    EXPECT_EQ(plantedAfter.st_mode, plantedBefore.st_mode);
    EXPECT_EQ(plantedAfter.st_size, plantedBefore.st_size);
}

INSTANTIATE_TEST_SUITE_P(Plants, PlantedBeforeStart, ::testing::ValuesIn(plants),
                         [](const auto& info) { return std::string(info.param.name); });

// The run's own tag file is swapped for a link between two tags.
struct LaterPlant {
    const char* name;
    void (*plant)(const std::string& folder);
    std::string preciousAfter;  // ELSEWHERE/PRECIOUS.TXT
};

void PrintTo(const LaterPlant& c, std::ostream* out) { *out << c.name; }

const LaterPlant laterPlants[] = {
    {"SymbolicLinkInPlaceOfTheTagFile",
     [](const std::string& folder) {
         std::filesystem::remove(folder + "/FILES.TAG");
         std::filesystem::create_symlink("ELSEWHERE/PRECIOUS.TXT", folder + "/FILES.TAG");
     },
     precious},
    // The tag file keeps its name and gains a second one elsewhere.
    {"HardLinkToTheTagFile",
     [](const std::string& folder) {
         std::filesystem::remove(folder + "/ELSEWHERE/PRECIOUS.TXT");
         std::filesystem::create_hard_link(folder + "/FILES.TAG", folder + "/ELSEWHERE/PRECIOUS.TXT");
     },
     headerOf("FILES.LST") + firstLine + "\r\n"},
};

class PlantedBetweenTags : public PlantedTagFile, public ::testing::WithParamInterface<LaterPlant> {};

TEST_P(PlantedBetweenTags, TheNextTagIsRefusedAndWritesNothing) {
    TagRun run(dir.path());
    ASSERT_NO_FATAL_FAILURE(run.toMenu());
    ASSERT_NO_FATAL_FAILURE(run.page());
    ASSERT_NO_FATAL_FAILURE(run.tag("A", firstLine));
    GetParam().plant(dir.path());
    ASSERT_NO_FATAL_FAILURE(run.failingTag("B"));
    ASSERT_NO_FATAL_FAILURE(run.quitFromNotFound());
    EXPECT_EQ(headerLines(dir.readFile("ELSEWHERE/PRECIOUS.TXT")), GetParam().preciousAfter);
}

INSTANTIATE_TEST_SUITE_P(Plants, PlantedBetweenTags, ::testing::ValuesIn(laterPlants),
                         [](const auto& info) { return std::string(info.param.name); });

// A FIFO planted as the list or the tag file, with another program waiting
// in the open of its other end: opening it would let that program go on.
struct FifoCase {
    const char* name;
    const char* fifoName;
    int waitingEnd;  // how the other program opens it
};

void PrintTo(const FifoCase& c, std::ostream* out) { *out << c.name; }

class PlantedFifo : public PlantedTagFile, public ::testing::WithParamInterface<FifoCase> {};

TEST_P(PlantedFifo, IsRefusedWithoutBeingOpened) {
    const FifoCase& c = GetParam();
    const std::string fifo = path(c.fifoName);
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    std::atomic<bool> otherEndOpened = false;
    std::thread waiting([&] {
        const int fd = ::open(fifo.c_str(), c.waitingEnd | O_CLOEXEC);
        otherEndOpened = true;
        if (fd >= 0) ::close(fd);
    });
    ASSERT_NO_FATAL_FAILURE(expectRefusedAtStartUp());
    EXPECT_FALSE(otherEndOpened) << "the program opened the FIFO";
    // Lets the waiting open go on.
    const int release = ::open(fifo.c_str(), (c.waitingEnd == O_RDONLY ? O_WRONLY : O_RDONLY) | O_NONBLOCK);
    waiting.join();
    if (release >= 0) ::close(release);
}

INSTANTIATE_TEST_SUITE_P(Fifos, PlantedFifo,
                         ::testing::Values(FifoCase{"AsTheList", "FILES.LST", O_WRONLY},
                                           FifoCase{"AsTheTagFile", "FILES.TAG", O_RDONLY}),
                         [](const auto& info) { return std::string(info.param.name); });

// A list may be reached through a symbolic link; its tag file is made
// beside the link, as a file of its own.
TEST_F(PlantedTagFile, AListReachedThroughASymbolicLinkIsTaggedAsUsual) {
    std::filesystem::rename(path("FILES.LST"), path("ELSEWHERE/REAL.LST"));
    std::filesystem::create_symlink("ELSEWHERE/REAL.LST", path("FILES.LST"));
    TagRun run(dir.path());
    ASSERT_NO_FATAL_FAILURE(run.toMenu());
    ASSERT_NO_FATAL_FAILURE(run.page());
    ASSERT_NO_FATAL_FAILURE(run.tag("B", secondLine));
    ASSERT_NO_FATAL_FAILURE(run.quitFromPage());
    EXPECT_FALSE(std::filesystem::is_symlink(path("FILES.TAG")));
    EXPECT_EQ(headerLines(dir.readFile("FILES.TAG")), headerOf("FILES.LST") + secondLine + "\r\n");
    EXPECT_EQ(dir.readFile("ELSEWHERE/REAL.LST"), list);
}

}  // namespace
}  // namespace kelpin::e2e
