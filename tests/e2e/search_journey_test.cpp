// The string search through the real program in a terminal.

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>

#include <unistd.h>

#include "ansi_colours.h"
#include "pty_session.h"
#include "screen_prompts.h"
#include "support/tag_file_header.h"
#include "support/temporary_directory.h"

namespace kelpin::e2e {
namespace {

// Drives the program by typed keys from the name prompt through the menu into a search, waiting
// for each screen before typing on, and then checks the rows, the exit code and, in the first
// test, the tag file. The positions expected below are 1-based byte offsets into this list, CR LF
// included: its lines start at 8, 30, 41 and 63 after the first, and 74 is one past its 73 bytes.
// Changing any line's length shifts them.
const std::string zipList = "Games\r\nZIPPER.EXE  Archiver\r\nZip tools\r\nPKZ.ZIP  Another zip\r\nUtilities\r\n";

// The progress display's first row of the search for zip in that list.
std::string searching(std::int64_t position) {
    // The heading is used without asShown, because the position follows directly on its last
    // character.
    return progressHeading("FILES.LST", "ZIP", static_cast<std::int64_t>(zipList.size())) + std::to_string(position);
}

TEST(SearchJourney, TagsOneHitSkipsOneAndReachesTheEndOfTheList) {
    test::TemporaryDirectory dir;
    dir.writeFile("FILES.LST", zipList);
    PtySession session(KELPIN_BINARY, dir.path());
    ASSERT_TRUE(session.waitForText(prompt::listName)) << session.screenText();
    session.type("files.lst\r");
    ASSERT_TRUE(session.waitForText(prompt::mainMenu)) << session.screenText();
    session.type("b\r");
    ASSERT_TRUE(session.waitForText(prompt::searchString)) << session.screenText();
    session.type("zip\r");

    // The question is drawn last; once it shows, the rows above it are complete.
    ASSERT_TRUE(session.waitForText(prompt::found("ZIP", 30, 1))) << session.screenText();
    ASSERT_TRUE(session.waitForText(prompt::hit)) << session.screenText();
    // Row 1 keeps the start of the line that hit, 8, while the hit's heading already gives the
    // start of the next one: 8 + 22 bytes = 30.
    EXPECT_EQ(session.rowText(1), searching(8));
    EXPECT_EQ(session.rowText(4), prompt::found("ZIP", 30, 1));
    EXPECT_EQ(session.cellForeground(4, 1), ansi::brightGreen);
    EXPECT_EQ(session.rowText(5), "ZIPPER.EXE  Archiver");
    EXPECT_EQ(session.cellForeground(5, 1), ansi::brightWhite);
    session.type("t\r");
    // The tagged line stands on row 9 for the pause.
    ASSERT_TRUE(session.waitUntil([&] { return session.rowText(9) == "ZIPPER.EXE  Archiver"; }))
        << session.screenText();

    // The heading is awaited before the question, since the question reads the same for both hits
    // and could still be the first one's. "Zip tools" at 30 is passed over, so the second hit is
    // the line at 41, and 41 + 22 = 63.
    ASSERT_TRUE(session.waitForText(prompt::found("ZIP", 63, 2))) << session.screenText();
    ASSERT_TRUE(session.waitForText(prompt::hit)) << session.screenText();
    EXPECT_EQ(session.rowText(4), prompt::found("ZIP", 63, 2));
    EXPECT_EQ(session.rowText(5), "PKZ.ZIP  Another zip");
    session.type("s\r");

    ASSERT_TRUE(session.waitForText(prompt::endOfList)) << session.screenText();
    ASSERT_TRUE(session.waitUntil([&] { return session.rowText(2) == "Utilities"; })) << session.screenText();
    EXPECT_EQ(session.rowText(1), searching(74));
    EXPECT_EQ(session.rowText(2), "Utilities");
    // No key is typed here: the menu follows the end of the list by itself.
    ASSERT_TRUE(session.waitForText(prompt::mainMenu)) << session.screenText();
    session.type("f\r");
    const auto end = session.waitForExit();
    ASSERT_TRUE(end && end->exited) << session.screenText();
    EXPECT_EQ(end->code, 0);

    const std::string tags = dir.readFile("FILES.TAG");
    // regex_match has to cover the whole file, so a tagged PKZ.ZIP line, which was skipped, would
    // fail it.
    EXPECT_TRUE(std::regex_match(
        tags, std::regex(test::tagFileHeaderPattern(R"(FILES\.LST)") + "\r\nZIPPER\\.EXE  Archiver\r\n")))
        << tags;
}

// A file of /proc says its size is 0 whatever it holds; reached through a
// link, it is searched to its end as any list is.
TEST(SearchJourney, AProcFileAsTheListIsSearchedToTheEndOfTheList) {
    test::TemporaryDirectory dir;
    // /proc/self is resolved by whichever process opens the link, so the program reads its own
    // status and not the test's.
    ASSERT_EQ(::symlink("/proc/self/status", (dir.path() + "/STATUS.LST").c_str()), 0);
    PtySession session(KELPIN_BINARY, dir.path());
    ASSERT_TRUE(session.waitForText(prompt::listName)) << session.screenText();
    session.type("status.lst\r");
    ASSERT_TRUE(session.waitForText(prompt::mainMenu)) << session.screenText();
    session.type("b\r");
    ASSERT_TRUE(session.waitForText(prompt::searchString)) << session.screenText();
    session.type("kelpin\r");
    // Waiting for either outcome lets a wrong one fail at the check below instead of running into
    // the timeout.
    ASSERT_TRUE(session.waitUntil([&] {
        return session.findText(prompt::endOfList) || session.findText(prompt::notFound);
    })) << session.screenText();
    EXPECT_TRUE(session.findText(prompt::endOfList)) << session.screenText();
    session.type("\r");
    ASSERT_TRUE(session.waitForText(prompt::mainMenu)) << session.screenText();
    session.type("f\r");
    const auto end = session.waitForExit();
    ASSERT_TRUE(end && end->exited) << session.screenText();
    EXPECT_EQ(end->code, 0);
}

}  // namespace
}  // namespace kelpin::e2e
