// Faults that no test file system gives on demand, made in the real program
// by a preloaded shim (file_fault_shim.cpp): a disk that fails to force the
// tag to it, and a symbolic link planted between the look at the tag file's
// name and its open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "support/temporary_directory.h"
#include "tag_file_runs.h"

namespace kelpin::e2e {
namespace {

const std::string firstLine = "KELP.ZIP  Seaweed recipes";
const std::string list = firstLine + "\r\nDUNE.ZIP  Sand dune maps\r\n";

Launch withShim(std::map<std::string, std::string> environment) {
    Launch launch;
    environment["LD_PRELOAD"] = KELPIN_FILE_FAULT_SHIM;
    // A sanitized program wants its runtime first; the shim needs none.
    environment["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    launch.environment = std::move(environment);
    return launch;
}

// A tag that was written but not forced to disk is a failed tag.
TEST(TagFileFault, AnFsyncThatFailsFailsTheTag) {
    test::TemporaryDirectory dir;
    dir.writeFile("FILES.LST", list);
    const std::string header = headerOf("FILES.LST");
    dir.writeFile("FILES.TAG", header);
    TagRun run(dir.path(), withShim({{"KELPIN_SHIM_FSYNC_FAILS", "1"}}));
    ASSERT_NO_FATAL_FAILURE(run.toMenu());
    ASSERT_NO_FATAL_FAILURE(run.page());
    ASSERT_NO_FATAL_FAILURE(run.failingTag("A"));
    ASSERT_NO_FATAL_FAILURE(run.quitFromNotFound());
}

// The link is made after the program found no file of that name and before
// it opens one: the open must refuse it and make nothing where it points.
TEST(TagFileFault, ALinkPlantedBetweenTheLookAndTheOpenIsRefused) {
    test::TemporaryDirectory dir;
    dir.writeFile("FILES.LST", list);
    const std::string target = dir.path() + "/TARGET";
    TagRun run(dir.path(), withShim({{"KELPIN_SHIM_PLANT_LINK", target}}));
    ASSERT_NO_FATAL_FAILURE(run.name("files.lst"));
    ASSERT_NO_FATAL_FAILURE(run.expect(prompt::notFound));
    ASSERT_NO_FATAL_FAILURE(run.expect(prompt::notFoundChoice));
    ASSERT_NO_FATAL_FAILURE(run.quitFromNotFound());
    struct stat status {};
    EXPECT_EQ(::lstat((dir.path() + "/FILES.TAG").c_str(), &status), 0) << "the shim planted no link";
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_NE(::lstat(target.c_str(), &status), 0) << "the link's target was made";
}

}  // namespace
}  // namespace kelpin::e2e
