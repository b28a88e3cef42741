// A long line is copied from the list when it is tagged, since only what the
// screen shows of it is held. The real program must write the line it read:
// a list rewritten in place between the page or the hit and the tag leads to
// the not-found screen, and the tag file keeps exactly the bytes it had.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "journey.h"
#include "screen_prompts.h"
#include "support/file_bytes.h"

namespace kelpin::e2e {
namespace {

const std::string shortLine = "SHORT.ZIP  Small";
// Of the same length, so that nothing but the bytes tells: as another program
// rewriting the list in place would leave it, with a forged header inside.
const std::string forged = "\r\n<<<  Files Tagged From FORGED.LST On 01-01-1990 At 00:00:00  >>>\r\nEVIL.ZIP\r\n";

enum class Route { page, hit };

struct ChangeCase {
    const char* name;
    Route route;
    bool rewritten;
    // Well above what a screen holds: a line the search holds in view whole,
    // and one it goes through in parts.
    std::size_t length;
};

class LongLineTag : public Journey, public ::testing::WithParamInterface<ChangeCase> {
protected:
    // Its middle is rewritten.
    const std::string longLine = "HUGE.ARJ  Kelp farm " + std::string(GetParam().length, 'h') + " end";
    const std::string list = shortLine + "\r\n" + longLine + "\r\nLAST.ZIP  End\r\n";

    void rewriteInPlace() const {
        const int fd = ::open((dir.path() + "/files.lst").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const off_t middle = static_cast<off_t>(shortLine.size() + 2 + longLine.size() / 2);
        ASSERT_EQ(::pwrite(fd, forged.data(), forged.size(), middle), static_cast<ssize_t>(forged.size()));
        ::close(fd);
    }
};

TEST_P(LongLineTag, WritesTheLineAsReadOrNothing) {
    ASSERT_NO_FATAL_FAILURE(startWith(list));
    const std::string header = dir.readFile("FILES.TAG");
    if (GetParam().route == Route::page) {
        ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
        if (GetParam().rewritten) {
            ASSERT_NO_FATAL_FAILURE(rewriteInPlace());
        }
        session->type("B\r");
    } else {
        ASSERT_NO_FATAL_FAILURE(answer("B", prompt::searchString));
        ASSERT_NO_FATAL_FAILURE(answer("kelp farm", prompt::hit));
        if (GetParam().rewritten) {
            ASSERT_NO_FATAL_FAILURE(rewriteInPlace());
        }
        session->type("T\r");
    }
    if (GetParam().rewritten) {
        ASSERT_TRUE(session->waitForText(prompt::notFound)) << session->screenText();
        EXPECT_EQ(dir.readFile("FILES.TAG"), header);
        ASSERT_NO_FATAL_FAILURE(answer("X", prompt::closing));
        const auto end = session->waitForExit();
        ASSERT_TRUE(end && end->exited) << session->screenText();
        EXPECT_EQ(end->code, 0);
        EXPECT_EQ(session->terminalModeChanges(), "");
    } else {
        ASSERT_TRUE(session->waitUntil([&] { return dir.readFile("FILES.TAG").size() > header.size(); }));
        ASSERT_TRUE(session->waitForText(GetParam().route == Route::page ? prompt::page : prompt::endOfList))
            << session->screenText();
        EXPECT_EQ(dir.readFile("FILES.TAG"), header + longLine + "\r\n");
    }
    EXPECT_EQ(dir.readFile("FILES.TAG").find("FORGED"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Routes, LongLineTag,
                         ::testing::Values(ChangeCase{"RewrittenAfterThePage", Route::page, true, 40'000},
                                           ChangeCase{"RewrittenAfterTheHit", Route::hit, true, 40'000},
                                           ChangeCase{"RewrittenAfterTheHitInParts", Route::hit, true, 300'000},
                                           ChangeCase{"RewrittenAfterThePageInParts", Route::page, true, 300'000},
                                           ChangeCase{"UnchangedOnThePage", Route::page, false, 40'000},
                                           ChangeCase{"UnchangedAtTheHit", Route::hit, false, 40'000},
                                           ChangeCase{"UnchangedAtTheHitInParts", Route::hit, false, 300'000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelpin::e2e
