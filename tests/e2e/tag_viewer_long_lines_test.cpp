// The tag viewer on lines longer than a row, through the real program: no
// line scrolls off the top before the viewer waits for a key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journey.h"
#include "screen_prompts.h"
#include "support/case_name.h"
#include "support/long_tag_lines.h"

namespace kelpin::e2e {
namespace {

using test::PrintTo;

const std::string pageFull = std::string(20, ' ') + prompt::tagFileMore;
const std::string pressAnyKey = prompt::tagFileEnd;

class TagViewerLongLines : public Journey, public ::testing::WithParamInterface<test::LongLineCase> {};

// At every wait the screen shows the next rows of the lines, from row 1, then
// the prompt; taken together the waits show every row once.
TEST_P(TagViewerLongLines, ShowsEveryRowOfEveryLineAtAWait) {
    const test::LongLineCase& test = GetParam();
    const std::vector<std::string> lines = test::longTagLines(test.lengths);
    const std::string bytes = test::tagFileBytes(lines);
    dir.writeFile("FILES.TAG", bytes);
    ASSERT_NO_FATAL_FAILURE(startWith("GAME.ZIP  A game\r\n"));
    session->type("C\r");

    const std::vector<std::string> rows = test::rowsOf(lines);
    auto next = rows.begin();
    for (std::size_t index = 0; index < test.screenfuls.size(); ++index) {
        SCOPED_TRACE("screen " + std::to_string(index + 1));
        const test::ViewerScreenful& expected = test.screenfuls[index];
        const int promptRow = expected.rows + 1;
        const std::string& prompt = expected.pageFull ? pageFull : pressAnyKey;
        ASSERT_LE(expected.rows, rows.end() - next);
        // Row 1 tells this screenful from the one before, whose prompt may
        // have stood on the same row.
        ASSERT_TRUE(session->waitUntil([&] {
            return session->rowText(promptRow) == prompt && session->rowText(1) == *next;
        })) << session->screenText();
        for (int row = 1; row < promptRow; ++row, ++next) EXPECT_EQ(session->rowText(row), *next) << "row " << row;
        for (int row = promptRow + 1; row <= session->rows(); ++row) {
            EXPECT_EQ(session->rowText(row), "") << "row " << row;
        }
        session->type(" ");
    }
    EXPECT_EQ(next, rows.end()) << "rows never shown at a wait";
    ASSERT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    EXPECT_EQ(dir.readFile("FILES.TAG"), bytes);
}

INSTANTIATE_TEST_SUITE_P(TagFiles, TagViewerLongLines, ::testing::ValuesIn(test::longLineCases()), test::caseName);

}  // namespace
}  // namespace kelpin::e2e
