// A tag file whose last line has no line end: typed in with an editor that
// adds none, or left by a run killed in the middle of a long line. The real
// program's next tag must not be glued onto it, and must not cut it off.
#include <gtest/gtest.h>

#include <string>

#include "support/temporary_directory.h"
#include "tag_file_runs.h"

namespace kelpin::e2e {
namespace {

const std::string firstLine = "KELP.ZIP  Seaweed recipes";
const std::string list = firstLine + "\r\nDUNE.ZIP  Sand dune maps\r\n";

struct UnendedCase {
    const char* name;
    std::string before;
};

class UnendedTagFile : public ::testing::TestWithParam<UnendedCase> {};

TEST_P(UnendedTagFile, GetsALineEndBeforeTheNextTagAndKeepsItsBytes) {
    test::TemporaryDirectory dir;
    dir.writeFile("FILES.LST", list);
    dir.writeFile("FILES.TAG", GetParam().before);
    TagRun run(dir.path());
    ASSERT_NO_FATAL_FAILURE(run.toMenu());
    // Opening it writes nothing: only a tag ends the line.
    EXPECT_EQ(dir.readFile("FILES.TAG"), GetParam().before);
    ASSERT_NO_FATAL_FAILURE(run.page());
    ASSERT_NO_FATAL_FAILURE(run.tag("A", firstLine));
    ASSERT_NO_FATAL_FAILURE(run.quitFromPage());
    EXPECT_EQ(dir.readFile("FILES.TAG"), GetParam().before + "\r\n" + firstLine + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Tails, UnendedTagFile,
    ::testing::Values(UnendedCase{"TypedWithAnEditor", headerOf("FILES.LST") + "NOTE.TXT  my own note"},
                      UnendedCase{"HalfOfAKilledTag", headerOf("FILES.LST") + "HUGE.ARJ  " + std::string(100'000, 'h')},
                      UnendedCase{"EndingInACarriageReturn", headerOf("FILES.LST") + "CR.ZIP\r"},
                      UnendedCase{"OneByteWithoutALineEnd", "x"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelpin::e2e
