// Whole journeys through the real program in a terminal.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "journey.h"
#include "screen_prompts.h"
#include "state/text.h"
#include "support/tag_file_header.h"

namespace kelpin::e2e {
namespace {

// Drives the program by key presses and compares what the terminal shows with what lands in
// FILES.TAG. The fixture's startWith goes from the list prompt to the main menu, answer and tag
// wait for the screen to change before the next key is sent, and quitFromMenu ends the run and
// checks the terminal's state. Every test gets a fresh fixture, so no tags carry over from one to
// the next.
TEST_F(Journey, MenuAsTheTerminalShowsItThenTheClosingScreenStaysAfterExit) {
    startWith(numberedList(3));
    // The list is typed as files.lst but shown in capitals, so the expected menu texts are built
    // from the upper-case names.
    AppState names;
    names.listName = "FILES.LST";
    names.tagName = "FILES.TAG";
    struct Row {
        int row;
        int colour;
        std::string text;  // as the row shows it, from column 1
    };
    const Row rows[] = {
        {1, ansi::brightRed, spaces(2) + std::string(mainMenuBanner)},
        {3, ansi::brightWhite, centred(listStatusLine("FILES.LST", 1))},
        {5, ansi::brightGreen, centred(tagTargetLine("FILES.TAG"))},
        {7, ansi::brightWhite, spaces(32) + prompt::mainMenuTitle},
        {9, ansi::brightRed, spaces(15) + mainMenuCommand('A', names)},
        {11, ansi::brightBlue, spaces(15) + mainMenuCommand('C', names)},
        {15, ansi::brightMagenta, spaces(15) + mainMenuQuestion() + "?"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(session->rowText(row.row), row.text);
        // The index counts from 0 and terminal columns from 1: a row that starts with 15 spaces
        // has its first glyph in column 16, and that cell's colour stands for the row.
        const auto column = static_cast<int>(row.text.find_first_not_of(' ')) + 1;
        EXPECT_EQ(session->cellForeground(row.row, column), row.colour);
    }
    quitFromMenu();
    // With nothing tagged, the file holds its header line and no more.
    EXPECT_TRUE(
        std::regex_match(dir.readFile("FILES.TAG"), std::regex(test::tagFileHeaderPattern(R"(FILES\.LST)") + "\r\n")));
    // The tag file is made under its upper-case name beside the lower-case list.
    struct stat info {};
    EXPECT_EQ(::stat((dir.path() + "/FILES.TAG").c_str(), &info), 0);
}

TEST_F(Journey, TagsOnTwoPagesReachTheTagFileInOrder) {
    // A page takes 20 lines, so 45 lines leave a second full page to tag on.
    std::string list = numberedList(45);
    // Line 3 carries box-drawing bytes, shown as their glyphs.
    list.replace(list.find("FILE3.ZIP"), 9, "FILE3.ZIP \xb3\xdb\xc4");
    startWith(list);
    answer("A", prompt::page);
    // The label and name fill columns 1 to 12 in ASCII, so this byte count stops short of the
    // multi-byte glyphs, which start in column 13.
    EXPECT_EQ(session->rowText(3).substr(0, 2 + 10), "C FILE3.ZIP ");
    EXPECT_EQ(session->cellText(3, 13), "│");
    EXPECT_EQ(session->cellText(3, 14), "█");
    EXPECT_EQ(session->cellText(3, 15), "─");
    EXPECT_EQ(session->cellForeground(1, 1), ansi::brightGreen);
    EXPECT_EQ(session->cellForeground(21, 1), ansi::brightCyan);

    tag("b", "FILE2.ZIP  Archive number 2");
    tag("D", "FILE4.ZIP  Archive number 4");
    answer("Y", "A FILE21.ZIP");
    tag("E", "FILE25.ZIP  Archive number 25");
    answer("X", prompt::mainMenuTitle);
    EXPECT_EQ(tagLinesAfterHeader(),
              "FILE2.ZIP  Archive number 2\r\nFILE4.ZIP  Archive number 4\r\nFILE25.ZIP  Archive number 25\r\n");
    quitFromMenu();
}

TEST_F(Journey, TagViewPrintEraseAndViewAgain) {
    // A stand-in print spooler that keeps what it receives.
    dir.writeFile("lp", "#!/bin/sh\ncat > \"$(dirname \"$0\")/printed\"\n");
    // The PATH search passes over a file that is not executable.
    ASSERT_EQ(::chmod((dir.path() + "/lp").c_str(), 0755), 0);
    // The test's directory comes first so that its lp is found before a system one; the rest lets
    // the script find cat and dirname.
    startWith(numberedList(5), "files.lst", {{"PATH", dir.path() + ":/usr/bin:/bin"}});

    answer("A", prompt::page);
    tag("C", "FILE3.ZIP  Archive number 3");
    answer("X", prompt::mainMenuTitle);

    answer("C", prompt::tagFileEnd);
    EXPECT_TRUE(std::regex_match(session->rowText(1), headerLine)) << session->screenText();
    EXPECT_EQ(session->rowText(2), "FILE3.ZIP  Archive number 3");
    EXPECT_EQ(session->rowText(3), prompt::tagFileEnd);
    EXPECT_EQ(session->cellForeground(3, 1), ansi::brightRed);
    session->type("k");
    ASSERT_TRUE(session->waitForText(prompt::mainMenuTitle)) << session->screenText();

    session->type("D\r");
    const std::string tags = dir.readFile("FILES.TAG");
    const auto printed = [&] {
        std::ifstream in(dir.path() + "/printed", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // The spooler may still be writing, so the file is read anew on each try; a missing file reads
    // as empty, which cannot equal tags with its header.
    ASSERT_TRUE(session->waitUntil([&] { return printed() == tags; })) << printed();
    ASSERT_TRUE(session->waitForText(prompt::mainMenuTitle));

    answer("E", prompt::erased("FILES.TAG"));
    EXPECT_EQ(session->findText(prompt::erased("FILES.TAG")), (Position{10, 25}));
    ASSERT_TRUE(session->waitForText(prompt::mainMenuTitle)) << session->screenText();
    EXPECT_EQ(tagLinesAfterHeader(), "");

    answer("C", prompt::tagFileEnd);
    EXPECT_TRUE(std::regex_match(session->rowText(1), headerLine));
    // Erasing keeps a header, so the end line moves up from row 3 to row 2.
    EXPECT_EQ(session->rowText(2), prompt::tagFileEnd);
    session->type("k");
    ASSERT_TRUE(session->waitForText(prompt::mainMenuTitle));
    quitFromMenu();
}

}  // namespace
}  // namespace kelpin::e2e
