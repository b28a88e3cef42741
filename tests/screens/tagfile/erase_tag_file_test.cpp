/*
 * Checks that erasing cuts the tag file down to its header line, names the file on row 10 for two
 * seconds and leaves the session ready to tag, view and print. Most tests open a prepared tag
 * file, call the fixture's erase() and compare the bytes on disk and the screen kept from the
 * wait. The parameterised ones move the tags to a place in the user's data folder by replacing the
 * session's tag state by hand. The last one types the command into the whole program.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "screens/tagfile/erase_tag_file.h"
#include "screens/tagfile/print_tag_file.h"
#include "screens/tagfile/tag_file_fixture.h"
#include "screens/tagfile/view_tag_file.h"
#include "support/case_name.h"
#include "support/file_bytes.h"
#include "support/home_folder.h"
#include "support/screen_assertions.h"
#include "support/stand_in_lp.h"

namespace kelpin {
namespace {

using test::NameShown;
using test::numberedTagFile;
using test::PrintTo;
using test::readBytes;
using test::rowFrom;
using test::StandInLp;
using test::TagFileSession;

// What an erased tag file holds. It can be built at namespace scope because headerLine is an
// inline variable defined earlier, in the included fixture.
const std::string headerOnly = std::string(TagFileSession::headerLine) + "\r\n";

class EraseTagFile : public ::testing::Test {
protected:
    // The menu's question leaves light magenta in force for the command.
    void erase() {
        tags.console.setColour(13, 0);
        EXPECT_EQ(eraseTagFile(tags.session), NextScreen::MainMenu);
    }

    TagFileSession tags;
};

TEST_F(EraseTagFile, LeavesTheHeaderLineAloneAndTheListUntouched) {
    tags.open(numberedTagFile(60));
    erase();
    EXPECT_EQ(readBytes(TagFileSession::tagName), headerOnly);
    EXPECT_EQ(readBytes(TagFileSession::listName), TagFileSession::listBytes);
    EXPECT_TRUE(tags.session.state.tagFile.isOpen());
    EXPECT_TRUE(tags.session.state.listFile.isOpen());
}

TEST_F(EraseTagFile, TwiceInARowGivesTheSameFile) {
    tags.open(numberedTagFile(5));
    erase();
    erase();
    EXPECT_EQ(readBytes(TagFileSession::tagName), headerOnly);
}

TEST_F(EraseTagFile, ShowsTheNameOnRowTenForTwoSeconds) {
    tags.open(numberedTagFile(5));
    tags.console.printLine("The menu as it stood");
    erase();
    ASSERT_EQ(tags.terminal.waits().size(), 1u);
    const auto& wait = tags.terminal.waits()[0];
    EXPECT_EQ(wait.limit, std::optional<Millis>(2000));
    // Measured from the moment the wait began, so the full limit passed and nothing else used up
    // time.
    EXPECT_EQ(tags.terminal.monotonicMillis() - wait.at, 2000);
    // Nine empty rows above the line also prove that the menu text printed before is gone; 24
    // spaces put the line in column 25.
    std::vector<std::string> picture(10);
    picture[9] = std::string(24, ' ') + erasedLine("FILES.TAG");
    EXPECT_TRUE(test::screenShows(wait.screen, picture));
    EXPECT_TRUE(test::cellHasColour(wait.screen, 10, 25, 13));
}

TEST_F(EraseTagFile, AKeyEndsTheWaitEarly) {
    tags.open(numberedTagFile(5));
    tags.terminal.idle(500).type(" ");
    erase();
    EXPECT_EQ(tags.terminal.monotonicMillis(), 500);
    EXPECT_TRUE(tags.terminal.scriptDone());
}

TEST_F(EraseTagFile, ViewAndPrintRightAfterShowTheHeaderAlone) {
    tags.open(numberedTagFile(30));
    erase();
    // Queued only after the erasing, since a key already waiting would end the two-second pause
    // and be missing for the viewing.
    tags.pressKeys(1);
    viewTagFile(tags.session);
    const ScreenModel& screen = tags.terminal.waits().back().screen;
    EXPECT_TRUE(test::screenShows(screen, {TagFileSession::headerLine, std::string(tagFileEndLine)}));

    StandInLp printer(StandInLp::Behaviour::Prints);
    printTagFile(tags.session);
    EXPECT_EQ(printer.received(), headerOnly);
}

TEST_F(EraseTagFile, LinesTaggedAfterwardsFollowTheHeader) {
    tags.open(numberedTagFile(30));
    erase();
    // Works only if erasing leaves the session's append handle on the emptied file; the new line
    // must follow the header directly.
    tags.tag("NEW.ZIP  Tagged after erasing");
    EXPECT_EQ(readBytes(TagFileSession::tagName), headerOnly + "NEW.ZIP  Tagged after erasing\r\n");
}

// Emptied in place, under the name it is stored under.
TEST_F(EraseTagFile, FindsATagFileStoredUnderAnotherCase) {
    tags.open(numberedTagFile(5), "files.tag");
    erase();
    EXPECT_EQ(readBytes("files.tag"), headerOnly);
    // Where file names differ by case, a second file under the capital name would mean the stored
    // one had not been found.
    EXPECT_FALSE(std::filesystem::exists(TagFileSession::tagName));
}

// A folder below the user's tag folder and whether the name built from it is expected whole or
// shortened on the row.
struct ErasedPlaceCase {
    const char* name;
    const char* listFolder;
    NameShown shown;
};

class ErasedInUserData : public EraseTagFile, public ::testing::WithParamInterface<ErasedPlaceCase> {
protected:
    const test::HomeFolder home;
};

// Where the tags go to the user's data folder, that file is erased and
// named, the home folder as ~; the one beside the list is left alone. From
// column 25 the row holds 56 characters.
TEST_P(ErasedInUserData, ErasesTheFileThereAndNamesIt) {
    tags.open(numberedTagFile(5));
    erase();
    // A copy, because the second erasing adds another wait; it serves as the pattern of the line
    // with the plain name in it.
    const ScreenModel plain = tags.terminal.waits().back().screen;
    // The first erasing left only the header here, so the file is filled again; otherwise a wrong
    // second erasing would go unnoticed.
    test::writeBytes(TagFileSession::tagName, numberedTagFile(5));
    AppState& state = tags.session.state;
    // The handle still belongs to the file beside the list and is closed before the state is
    // pointed at the other place.
    state.tagFile.close();
    state.tagPlace = home.tagPlace(GetParam().listFolder, TagFileSession::tagName);
    // Only the user's place is listed, which is why the file beside the list must keep its five
    // lines.
    state.tagPlaces = {state.tagPlace};
    state.tagFile = openForAppending(state.tagPlace, TagFileSession::headerLine);
    tags.tag("LINE2.ZIP  Tagged line");
    erase();
    EXPECT_EQ(readBytes(state.tagPlace.name), headerOnly);
    EXPECT_EQ(readBytes(TagFileSession::tagName), numberedTagFile(5));
    const std::string shown = "~/.local/share/kelpin/tags" + std::string(GetParam().listFolder) + "/FILES.TAG";
    EXPECT_TRUE(test::showsNameInRow(plain, TagFileSession::tagName, tags.terminal.waits().back().screen, shown, 10,
                                     GetParam().shown));
}

// Of the tags in two places, the one in use is emptied even where the other,
// beside the list, cannot be; then its failure is shown.
TEST_F(ErasedInUserData, TheUsersPlaceIsEmptiedWhereTheFileBesideCannotBe) {
    tags.open(numberedTagFile(5));
    AppState& state = tags.session.state;
    state.tagFile.close();
    std::filesystem::remove(TagFileSession::tagName);
    // A directory under the tag file's name cannot be emptied as a file, which provokes the
    // failure.
    std::filesystem::create_directory(TagFileSession::tagName);
    state.tagPlace = home.tagPlace("/RO", TagFileSession::tagName);
    // The failing place stands first, so an erasing that went through the places in order and
    // stopped at the first failure would leave the file in use full.
    state.tagPlaces = {AppendPlace{TagFileSession::tagName, {}, {}, {}}, state.tagPlace};
    state.tagFile = openForAppending(state.tagPlace, TagFileSession::headerLine);
    tags.tag("LINE2.ZIP  Tagged line");
    EXPECT_THROW(eraseTagFile(tags.session), FileError);
    EXPECT_EQ(readBytes(state.tagPlace.name), headerOnly);
}

// The name shown has 26 + 3 + 10 = 39 characters for /RO and 41 for /RO/X; those two more are
// enough to need shortening.
INSTANTIATE_TEST_SUITE_P(Places, ErasedInUserData,
                         ::testing::Values(ErasedPlaceCase{"fillingTheRow", "/RO", NameShown::Whole},
                                           ErasedPlaceCase{"pastTheRow", "/RO/X", NameShown::Shortened}),
                         test::caseName);

// Through the program: the header keeps the start-up's time, however much
// later the erasing comes.
TEST(EraseInTheProgram, WritesTheHeaderOfTheStartUp) {
    TagFileSession tags;
    test::writeBytes(TagFileSession::listName, TagFileSession::listBytes);
    test::writeBytes(TagFileSession::tagName, numberedTagFile(8));
    // One hour passes between start-up and the e command. The 5000 ms after it outlast the
    // two-second pause, so the f reaches the menu instead of ending the pause.
    tags.terminal.line("files.lst").idle(3'600'000).line("e").idle(5000).line("f");
    EXPECT_TRUE(tags.run());
    EXPECT_EQ(readBytes(TagFileSession::tagName), headerOnly);
    const auto erased = std::find_if(tags.terminal.waits().begin(), tags.terminal.waits().end(), [](const auto& wait) {
        return test::showsText(wait.screen, erasedLine("FILES.TAG"));
    });
    // Stops the test here if no wait showed the line, as the iterator is dereferenced next.
    ASSERT_NE(erased, tags.terminal.waits().end());
    EXPECT_EQ(rowFrom(erased->screen, 10, 25), erasedLine("FILES.TAG"));
    EXPECT_TRUE(test::cellHasColour(erased->screen, 10, 25, 13));
}

}  // namespace
}  // namespace kelpin
