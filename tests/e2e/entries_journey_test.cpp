// A file's whole entry (--entries) through the real program: hits in
// description lines offered through their file line, whole entries tagged
// from the search and by a page letter, and the same journeys without the
// option as they have always been.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <unistd.h>

#include "journey.h"

namespace kelpin::e2e {
namespace {

// A PCBoard-style list: long descriptions go on under `|`.
const std::string colossal = "COLCA350.ARC     51200  01-02-88  350 Point version of Collossal Caves";
const std::string colossalMore = "                                  | Adventure Game.";
const std::string advent = "ADVENT.ZIP       10240  03-04-90  Adventure in the original";
const std::string adventMore = "                                  | adventure for ever";
const std::string pcboardList = "Games area\r\n" + colossal + "\r\n" + colossalMore + "\r\n" + advent + "\r\n" +
                                adventMore + "\r\nZORK.ARC          9000  05-06-91  Text game\r\n";

// The 1-based byte after the list's line that ends with `line`.
std::int64_t after(const std::string& list, const std::string& line) {
    return static_cast<std::int64_t>(list.find(line + "\r\n") + line.size() + 2 + 1);
}

class EntriesJourney : public Journey {
protected:
    void startWithEntries(const std::string& list, bool entries) {
        Launch launch;
        if (entries) launch.arguments = {"--entries"};
        startWith(list, launch);
    }
    void search(const std::string& needle) {
        answer("b", prompt::searchString);
        session->type(needle + "\r");
    }
    void awaitHit(const std::string& shown, std::int64_t position, std::int64_t count) {
        ASSERT_TRUE(session->waitForText(prompt::found(shown, position, count))) << session->screenText();
        ASSERT_TRUE(session->waitForText(prompt::hit)) << session->screenText();
    }
};

TEST_F(EntriesJourney, AHitInADescriptionOffersItsEntryOnceAndTagsItWhole) {
    startWithEntries(pcboardList, true);
    search("adventure");
    // The first hit is in COLCA350's second line: its file line on row 5, the hit's line on row 6.
    awaitHit("ADVENTURE", after(pcboardList, colossalMore), 1);
    EXPECT_EQ(session->rowText(5), colossal);
    EXPECT_EQ(session->rowText(6), colossalMore);
    EXPECT_EQ(session->cellForeground(6, 40), ansi::brightWhite);
    session->type("t\r");
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(9) == colossal; })) << session->screenText();
    // ADVENT's file line and its description both hold it: one offer, one count.
    awaitHit("ADVENTURE", after(pcboardList, advent), 2);
    EXPECT_EQ(session->rowText(5), advent);
    EXPECT_EQ(session->rowText(6), "");
    answer("s", prompt::endOfList);
    answer("", prompt::mainMenu);
    quitFromMenu();
    EXPECT_EQ(tagLinesAfterHeader(), colossal + "\r\n" + colossalMore + "\r\n");
}

TEST_F(EntriesJourney, WithoutTheOptionADescriptionsHitIsPassedOverAndOneLineTagged) {
    startWithEntries(pcboardList, false);
    search("adventure");
    awaitHit("ADVENTURE", after(pcboardList, advent), 1);
    EXPECT_EQ(session->rowText(5), advent);
    session->type("t\r");
    ASSERT_TRUE(session->waitForText(prompt::endOfList)) << session->screenText();
    ASSERT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
    quitFromMenu();
    EXPECT_EQ(tagLinesAfterHeader(), advent + "\r\n");
}

// A FILES.BBS list: descriptions indented under the name. The last entry
// starts on the first page's last line, and its description runs on to the
// next page and to the list's end, whose last line has no line end.
std::string filesBbsList() {
    std::string list;
    for (int n = 1; n <= 19; ++n) list += numberedLine(n) + "\r\n";
    return list + "LAST.ZIP  The last file\r\n   indented one\r\n   indented two";
}
const std::string lastEntryTagged = "LAST.ZIP  The last file\r\n   indented one\r\n   indented two\r\n";

TEST_F(EntriesJourney, APageLetterTagsTheWholeEntryAcrossThePageEndAndToTheListsEnd) {
    // Without the option each letter tags its line alone, as always.
    for (const bool entries : {true, false}) {
        SCOPED_TRACE(entries ? "--entries" : "without it");
        startWithEntries(filesBbsList(), entries);
        answer("a", prompt::page);
        tag("T", "LAST.ZIP  The last file");
        session->type("y\r");
        ASSERT_TRUE(session->waitUntil([&] { return session->rowText(2) == "B    indented two"; }))
            << session->screenText();
        // With it a description line's letter tags its entry; row 23 shows the file line.
        tag("B", entries ? "LAST.ZIP  The last file" : "   indented two");
        answer("x", prompt::mainMenu);
        quitFromMenu();
        EXPECT_EQ(tagLinesAfterHeader(),
                  entries ? lastEntryTagged + lastEntryTagged : "LAST.ZIP  The last file\r\n   indented two\r\n");
        ASSERT_EQ(::unlink((dir.path() + "/FILES.TAG").c_str()), 0);
    }
}

TEST_F(EntriesJourney, AHitInTheListsLastLineIsOfferedThroughItsEntry) {
    const std::string list = filesBbsList();
    Launch launch;
    launch.environment = {{"KELPIN_ENTRIES", "1"}};
    startWith(list, launch);
    search("indented");
    awaitHit("INDENTED", static_cast<std::int64_t>(list.find("   indented one") + 15 + 2 + 1), 1);
    EXPECT_EQ(session->rowText(5), "LAST.ZIP  The last file");
    EXPECT_EQ(session->rowText(6), "   indented one");
    // The entry's second hit is not offered again.
    answer("s", prompt::endOfList);
    ASSERT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
    quitFromMenu();
}

// A list whose names without an extension line up with its NAME.EXT lines.
const std::string jokes = "JOKES        A collection of unusual jokes";
const std::string puns = "PUNS.ZIP     More jokes";
const std::string bareNameList =
    "GAMES.ZIP    Games to play\r\n" + jokes + "\r\n             and riddles\r\n" + puns + "\r\n";

TEST_F(EntriesJourney, ABareNameLinedUpWithTheFileLinesIsAFileLine) {
    // Without the option it names no file, as always.
    for (const bool entries : {true, false}) {
        SCOPED_TRACE(entries ? "--entries" : "without it");
        startWithEntries(bareNameList, entries);
        search("jokes");
        if (entries) {
            awaitHit("JOKES", after(bareNameList, jokes), 1);
            EXPECT_EQ(session->rowText(5), jokes);
            session->type("t\r");
        }
        awaitHit("JOKES", after(bareNameList, puns), entries ? 2 : 1);
        EXPECT_EQ(session->rowText(5), puns);
        session->type("t\r");
        ASSERT_TRUE(session->waitForText(prompt::endOfList)) << session->screenText();
        ASSERT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
        quitFromMenu();
        EXPECT_EQ(tagLinesAfterHeader(), (entries ? jokes + "\r\n             and riddles\r\n" : "") + puns + "\r\n");
        ASSERT_EQ(::unlink((dir.path() + "/FILES.TAG").c_str()), 0);
    }
}

// A single list with area headings of its own.
const std::string gamesHeading = "path: \\GAMES";
const std::string headedList = "path: \\UTILS\r\nZIP.EXE  Packer\r\n" + gamesHeading + "\r\n" + [] {
    // More than the 64 KiB a look back reads at a time.
    std::string lines;
    for (int n = 0; n < 1000; ++n) lines += std::string(78, 'x') + "\r\n";
    return lines;
}() + "ADVENT.ZIP  Adventure\r\n";

TEST_F(EntriesJourney, ATagInASingleListGoesInAfterItsOwnHeading) {
    // Without the option the line goes in alone, as always.
    for (const bool entries : {true, false}) {
        SCOPED_TRACE(entries ? "--entries" : "without it");
        startWithEntries(headedList, entries);
        search("adventure");
        awaitHit("ADVENTURE", after(headedList, "ADVENT.ZIP  Adventure"), 1);
        session->type("t\r");
        ASSERT_TRUE(session->waitForText(prompt::endOfList)) << session->screenText();
        ASSERT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
        quitFromMenu();
        EXPECT_EQ(tagLinesAfterHeader(), (entries ? gamesHeading + "\r\n" : "") + "ADVENT.ZIP  Adventure\r\n");
        ASSERT_EQ(::unlink((dir.path() + "/FILES.TAG").c_str()), 0);
    }
}

}  // namespace
}  // namespace kelpin::e2e
