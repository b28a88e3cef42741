// A tag file whose last line has no line end holds a tag that never
// finished: a line's end goes in only after all of it, so a run killed while
// copying a long line, or one whose list changed under it, leaves one. The
// real program cuts it back to the last line end when it opens the file,
// before its own tags, and says on standard error how many bytes it cut.
#include <gtest/gtest.h>

#include <string>

#include "files/file_appender.h"
#include "support/temporary_directory.h"
#include "tag_file_runs.h"

namespace kelpin::e2e {
namespace {

const std::string firstLine = "KELP.ZIP  Seaweed recipes";
const std::string list = firstLine + "\r\nDUNE.ZIP  Sand dune maps\r\n";

struct UnendedCase {
    const char* name;
    std::string finished;  // up to the last line end
    std::string unfinished;
};

class UnendedTagFile : public ::testing::TestWithParam<UnendedCase> {};

TEST_P(UnendedTagFile, IsCutBackToItsLastLineEndAndSaysHowMuchWent) {
    const UnendedCase& test = GetParam();
    test::TemporaryDirectory dir;
    dir.writeFile("FILES.LST", list);
    dir.writeFile("FILES.TAG", test.finished + test.unfinished);
    TagRun run(dir.path());
    ASSERT_NO_FATAL_FAILURE(run.toMenu());
    // A file cut back to nothing is empty, and gets the header.
    const std::string opened = test.finished.empty() ? headerOf("FILES.LST") : test.finished;
    EXPECT_EQ(headerLines(dir.readFile("FILES.TAG")), opened);
    ASSERT_NO_FATAL_FAILURE(run.page());
    ASSERT_NO_FATAL_FAILURE(run.tag("A", firstLine));
    ASSERT_NO_FATAL_FAILURE(run.quitFromPage());
    EXPECT_EQ(headerLines(dir.readFile("FILES.TAG")), opened + firstLine + "\r\n");

    // Once, after the closing screen: the output ends with it.
    const std::string note = "kelpin: " + unfinishedTagNote("FILES.TAG", std::ssize(test.unfinished)) + "\r\n";
    const std::string& output = run.session().rawOutput();
    EXPECT_TRUE(output.ends_with(note)) << output.substr(output.size() - std::min<std::size_t>(output.size(), 300));
    EXPECT_EQ(output.find(note), output.size() - note.size());
}

INSTANTIATE_TEST_SUITE_P(
    Tails, UnendedTagFile,
    ::testing::Values(UnendedCase{"TypedWithAnEditor", headerOf("FILES.LST"), "NOTE.TXT  my own note"},
                      UnendedCase{"HalfOfAKilledTag", headerOf("FILES.LST"), "HUGE.ARJ  " + std::string(10'000, 'h')},
                      UnendedCase{"EndingInACarriageReturn", headerOf("FILES.LST"), "CR.ZIP\r"},
                      UnendedCase{"EndedByLineFeedAlone", "HEADER\nNOTE.TXT\n", "HALF.ZIP"},
                      UnendedCase{"OneByteWithoutALineEnd", "", "x"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file whose lines are all ended is left as it is, and nothing is said.
TEST(EndedTagFile, IsKeptWholeAndNothingIsSaid) {
    test::TemporaryDirectory dir;
    dir.writeFile("FILES.LST", list);
    const std::string stored = headerOf("FILES.LST") + "NOTE.TXT\n";
    dir.writeFile("FILES.TAG", stored);
    TagRun run(dir.path());
    ASSERT_NO_FATAL_FAILURE(run.toMenu());
    ASSERT_NO_FATAL_FAILURE(run.quitFromMenu());
    EXPECT_EQ(dir.readFile("FILES.TAG"), stored);
    EXPECT_EQ(run.session().rawOutput().find("kelpin: "), std::string::npos);
}

}  // namespace
}  // namespace kelpin::e2e
