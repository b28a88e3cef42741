// A file size limit (ulimit -f) that falls in the middle of a tag, with
// SIGXFSZ at its default as a user's shell leaves it: the write fails, the
// part written is cut off again, the not-found screen follows, and the run
// ends normally with the terminal as it was. The next run appends whole lines.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <ostream>
#include <string>

#include "screen_prompts.h"
#include "support/temporary_directory.h"
#include "tag_file_runs.h"

namespace kelpin::e2e {
namespace {

const std::string oldTags = headerOf("FILES.LST") + "OLD.ZIP   tagged last year\r\n";
const std::string shortLine = "KELP.ZIP  Seaweed recipes";
const std::string longLine = "TIDES.ARJ  Tide tables for the whole coast, month by month";

struct LimitCase {
    const char* name;
    // Where the limit falls, counted from the end of the short line's tag.
    rlim_t roomAfterShortLine;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class TagFileSizeLimit : public ::testing::TestWithParam<LimitCase> {
protected:
    test::TemporaryDirectory dir;
};

TEST_P(TagFileSizeLimit, CutsTheFailedTagOffAndTheNextRunAppendsWholeLines) {
    const LimitCase& c = GetParam();
    dir.writeFile("FILES.LST", shortLine + "\r\n" + longLine + "\r\n");
    dir.writeFile("FILES.TAG", oldTags);
    const std::string afterShortLine = oldTags + shortLine + "\r\n";

    Launch limited;
    limited.limits = {{RLIMIT_FSIZE, afterShortLine.size() + c.roomAfterShortLine}};
    {
        TagRun run(dir.path(), limited);
        ASSERT_NO_FATAL_FAILURE(run.toMenu());
        ASSERT_NO_FATAL_FAILURE(run.page());
        ASSERT_NO_FATAL_FAILURE(run.tag("A", shortLine));
        ASSERT_NO_FATAL_FAILURE(run.failingTag("B"));
        ASSERT_NO_FATAL_FAILURE(run.quitFromNotFound());
    }
    EXPECT_EQ(dir.readFile("FILES.TAG"), afterShortLine);

    TagRun next(dir.path());
    ASSERT_NO_FATAL_FAILURE(next.toMenu());
    ASSERT_NO_FATAL_FAILURE(next.page());
    ASSERT_NO_FATAL_FAILURE(next.tag("B", longLine));
    ASSERT_NO_FATAL_FAILURE(next.tag("A", shortLine));
    ASSERT_NO_FATAL_FAILURE(next.quitFromPage());
    EXPECT_EQ(dir.readFile("FILES.TAG"), afterShortLine + longLine + "\r\n" + shortLine + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Limits, TagFileSizeLimit,
                         ::testing::Values(LimitCase{"PartWayThroughTheLine", 30},
                                           // The kernel takes the text and refuses its CR LF.
                                           LimitCase{"BeforeTheLineEnd", longLine.size()},
                                           // Nothing of the line fits: the first write fails.
                                           LimitCase{"AtTheLineStart", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The limit leaves no room for the header of a new tag file: the start-up
// fails with the not-found screen and leaves the file empty.
TEST(TagFileSizeLimitAtStartUp, AHeaderThatDoesNotFitLeavesAnEmptyTagFile) {
    test::TemporaryDirectory dir;
    dir.writeFile("FILES.LST", shortLine + "\r\n");
    Launch limited;
    limited.limits = {{RLIMIT_FSIZE, 20}};
    {
        TagRun run(dir.path(), limited);
        ASSERT_NO_FATAL_FAILURE(run.name("files.lst"));
        ASSERT_NO_FATAL_FAILURE(run.expect(prompt::notFound));
        ASSERT_NO_FATAL_FAILURE(run.expect(prompt::notFoundChoice));
        ASSERT_NO_FATAL_FAILURE(run.quitFromNotFound());
    }
    EXPECT_EQ(dir.readFile("FILES.TAG"), "");

    TagRun next(dir.path());
    ASSERT_NO_FATAL_FAILURE(next.toMenu());
    ASSERT_NO_FATAL_FAILURE(next.quitFromMenu());
    EXPECT_EQ(headerLines(dir.readFile("FILES.TAG")), headerOf("FILES.LST"));
}

}  // namespace
}  // namespace kelpin::e2e
