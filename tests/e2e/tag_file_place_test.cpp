// Where the tag file lies for a user who may not write beside the list, as
// on a CD-ROM, a read-only share or a package's documentation folder: the
// real program run as an unprivileged user (nobody, through setpriv) on a
// list in a folder that user may not write.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/fitted_name.h"
#include "other_user.h"
#include "screen_prompts.h"
#include "small_disk.h"
#include "state/tag_file_rules.h"
#include "support/file_bytes.h"
#include "support/temporary_directory.h"
#include "tag_file_runs.h"

namespace kelpin::e2e {
namespace {

const std::string firstLine = "KELP.ZIP  Seaweed recipes";
const std::string secondLine = "DUNE.ZIP  Sand dune maps";
const std::string list = firstLine + "\r\n" + secondLine + "\r\n";
const std::string bothTagged = headerOf("FILES.LST") + firstLine + "\r\n" + secondLine + "\r\n";

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

mode_t modeOf(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// A folder that nobody may read but not write, holding the list, and a
// home folder of nobody's own.
class TagFilePlace : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = whyNotAsNobody(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        std::filesystem::create_directory(lists);
        test::writeBytes(lists + "/FILES.LST", list);
        std::filesystem::create_directory(home);
        ASSERT_NO_FATAL_FAILURE(giveToNobody(home, 0700));
    }
    void TearDown() override { ::chmod(lists.c_str(), 0755); }

    // Runs the program as nobody in the list's folder (given that mode),
    // tags both lines, does atMenu on the menu and ends from there; what it
    // wrote on the terminal.
    std::string tagBothAsNobody(
        std::map<std::string, std::string> environment = {},
        const std::function<void(TagRun&)>& atMenu = [](TagRun&) {}, mode_t listsMode = 0555) {
        ::chmod(lists.c_str(), listsMode);
        Launch launch = asNobody({});
        environment.emplace("HOME", home);
        launch.environment = std::move(environment);
        TagRun run(lists, launch, setpriv);
        run.toMenu();
        if (!HasFatalFailure()) run.page();
        if (!HasFatalFailure()) run.tag("A", firstLine);
        if (!HasFatalFailure()) run.tag("B", secondLine);
        if (!HasFatalFailure()) run.answer("X", prompt::mainMenu);
        if (!HasFatalFailure()) atMenu(run);
        if (!HasFatalFailure()) run.quitFromMenu();
        return run.session().rawOutput();
    }

    // The place in a data folder for a tag file of the list's folder.
    std::string placeIn(const std::string& dataHome) const {
        return dataHome + "/kelpin/tags" + realPath(lists) + "/FILES.TAG";
    }

    test::TemporaryDirectory dir;
    const std::string lists = dir.path() + "/lists";
    const std::string home = dir.path() + "/home";
    const std::string setpriv = setprivPath();
};

// The line on the terminal after the closing screen that names the place.
std::string placeNamed(const std::string& path) { return "kelpin: tagged lines are in " + path + "\r\n"; }

std::string lastLines(const std::string& output) {
    return output.substr(output.size() - std::min<std::size_t>(output.size(), 300));
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct DataHomeCase {
    const char* what;
    const char* xdgDataHome;  // one that starts with '/' is taken under the home folder
    const char* expectedUnderHome;
};

class TagFileInUserData : public TagFilePlace, public ::testing::WithParamInterface<DataHomeCase> {};

// Every folder made on the way is nobody's and 0700; the header is written
// once and both lines follow it; the list's folder stays as it was.
TEST_P(TagFileInUserData, GoesToTheUsersDataFolderAndIsNamedAtTheEnd) {
    std::map<std::string, std::string> environment{{"XDG_DATA_HOME", GetParam().xdgDataHome}};
    if (environment["XDG_DATA_HOME"].starts_with('/')) environment["XDG_DATA_HOME"].insert(0, home);
    const std::string output = tagBothAsNobody(environment);
    ASSERT_FALSE(HasFatalFailure());

    const std::string dataHome = home + GetParam().expectedUnderHome;
    const std::string place = placeIn(dataHome);
    EXPECT_EQ(headerLines(test::readBytes(place)), bothTagged);
    EXPECT_FALSE(exists(lists + "/FILES.TAG"));
    EXPECT_TRUE(endsWith(output, placeNamed(place))) << lastLines(output);
    for (auto folder = std::filesystem::path(place).parent_path(); folder.string().size() >= dataHome.size();
         folder = folder.parent_path()) {
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }
}

INSTANTIATE_TEST_SUITE_P(DataHomes, TagFileInUserData,
                         ::testing::Values(DataHomeCase{"unset", "", "/.local/share"},
                                           DataHomeCase{"set", "/data", "/data"},
                                           DataHomeCase{"relative, so ignored", "data", "/.local/share"}),
                         [](const auto& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

// A tag file beside the list that nobody may append to is used as always,
// also in a folder nobody cannot write in, and nothing is said at the end.
TEST_F(TagFilePlace, ATagFileBesideTheListThatTheUserMayAppendToIsUsed) {
    test::writeBytes(lists + "/FILES.TAG", "");
    ASSERT_NO_FATAL_FAILURE(giveToNobody(lists + "/FILES.TAG", 0644));
    const std::string output = tagBothAsNobody();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(headerLines(test::readBytes(lists + "/FILES.TAG")), bothTagged);
    EXPECT_EQ(output.find("kelpin: tagged lines are in"), std::string::npos) << lastLines(output);
    EXPECT_FALSE(exists(home + "/.local"));
}

// A folder nobody may write in, but a tag file there of another's that
// nobody may only read: that file is left alone.
TEST_F(TagFilePlace, ATagFileBesideTheListThatTheUserMayOnlyReadIsLeftAlone) {
    const std::string others = "<<<  Files Tagged From FILES.LST On 01-02-1995 At 10:11:12  >>>\r\nOTHER.ZIP\r\n";
    test::writeBytes(lists + "/FILES.TAG", others);
    ASSERT_EQ(::chmod((lists + "/FILES.TAG").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(lists.c_str(), 0777), 0);
    // The viewer shows the tag file in use.
    const std::string output = tagBothAsNobody({}, [](TagRun& run) {
        run.answer("C", prompt::tagFileEnd);
        EXPECT_EQ(run.session().rowText(2), firstLine);
        EXPECT_EQ(run.session().rowText(3), secondLine);
        run.session().type(" ");
        run.expect(prompt::mainMenu);
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(test::readBytes(lists + "/FILES.TAG"), others);
    const std::string place = placeIn(home + "/.local/share");
    EXPECT_EQ(headerLines(test::readBytes(place)), bothTagged);
    EXPECT_TRUE(endsWith(output, placeNamed(place))) << lastLines(output);
}

// A folder anyone may write in, sticky as /tmp is: a tag file there that
// another user made (anyone could have) is neither shown nor appended to,
// and the line at the end says why; one the program makes there is its
// user's alone.
TEST_F(TagFilePlace, AnotherUsersTagFileInAFolderOthersMayWriteIsNeitherReadNorAppended) {
    const std::string forged = headerOf("FILES.LST") + "FORGED.ZIP  not yours\r\n";
    test::writeBytes(lists + "/FILES.TAG", forged);
    constexpr uid_t someoneElse = 4321;
    ASSERT_EQ(::chown((lists + "/FILES.TAG").c_str(), someoneElse, someoneElse), 0);
    ASSERT_EQ(::chmod((lists + "/FILES.TAG").c_str(), 0666), 0);
    const std::string output = tagBothAsNobody(
        {},
        [](TagRun& run) {
            run.answer("C", prompt::tagFileEnd);
            EXPECT_EQ(run.session().rowText(2), firstLine);
            EXPECT_EQ(run.session().rowText(3), secondLine);
            EXPECT_EQ(run.session().findText("FORGED"), std::nullopt) << run.session().screenText();
            run.session().type(" ");
            run.expect(prompt::mainMenu);
        },
        01777);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(test::readBytes(lists + "/FILES.TAG"), forged);
    const std::string place = placeIn(home + "/.local/share");
    EXPECT_EQ(headerLines(test::readBytes(place)), bothTagged);
    EXPECT_TRUE(endsWith(output, "kelpin: tagged lines are in " + place +
                                     " (FILES.TAG beside the list is another user's, in a folder others may "
                                     "write in)\r\n"))
        << lastLines(output);
}

TEST_F(TagFilePlace, ATagFileMadeInAFolderOthersMayWriteIsTheUsersAlone) {
    const std::string output = tagBothAsNobody(
        {}, [](TagRun&) {}, 01777);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(headerLines(test::readBytes(lists + "/FILES.TAG")), bothTagged);
    EXPECT_EQ(modeOf(lists + "/FILES.TAG"), 0600u);
    EXPECT_EQ(output.find("kelpin: tagged lines are in"), std::string::npos) << lastLines(output);
}

// What someone else could have put on the way in the data folder: a
// symbolic link to a folder, or a folder of another user's. Either refuses
// the tag file (the not-found screen), and nothing is made where it points.
struct PlantedCase {
    const char* what;
    bool link;  // else a folder of root's
};

class TagFileInUserDataPlanted : public TagFilePlace, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(TagFileInUserDataPlanted, IsRefusedAndNothingIsMadeThrough) {
    const std::string dataHome = home + "/.local/share";
    const std::string elsewhere = dir.path() + "/elsewhere";
    std::filesystem::create_directories(dataHome + "/kelpin");
    std::filesystem::create_directory(elsewhere);
    for (const std::string& folder : {home + "/.local", dataHome, dataHome + "/kelpin", elsewhere}) {
        ASSERT_NO_FATAL_FAILURE(giveToNobody(folder, 0700));
    }
    if (GetParam().link) {
        std::filesystem::create_directory_symlink(elsewhere, dataHome + "/kelpin/tags");
        ASSERT_EQ(::lchown((dataHome + "/kelpin/tags").c_str(), nobody, nobody), 0);
    } else {
        std::filesystem::create_directory(dataHome + "/kelpin/tags");
        ASSERT_EQ(::chmod((dataHome + "/kelpin/tags").c_str(), 0777), 0);
    }
    ::chmod(lists.c_str(), 0555);
    Launch named;
    named.arguments = {"files.lst"};
    Launch launch = asNobody(named);
    launch.environment = {{"HOME", home}, {"XDG_DATA_HOME", ""}};
    TagRun run(lists, launch, setpriv);
    ASSERT_NO_FATAL_FAILURE(run.expect(prompt::notFound));
    ASSERT_NO_FATAL_FAILURE(run.expect(prompt::notFoundChoice));
    ASSERT_NO_FATAL_FAILURE(run.quitFromNotFound());
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    EXPECT_TRUE(std::filesystem::is_empty(dataHome + "/kelpin/tags"));
    EXPECT_EQ(run.session().rawOutput().find("kelpin: tagged lines are in"), std::string::npos);
}

// A folder writable on one run and read-only on the next splits the tags
// between the file beside the list and the user's place: both are shown,
// each under the line that names its place, both are named at the end, and
// erase empties both.
TEST_F(TagFilePlace, TagsInTwoPlacesAreShownNamedAndErasedTogether) {
    ASSERT_NO_FATAL_FAILURE(giveToNobody(lists, 0755));
    tagBothAsNobody(
        {}, [](TagRun&) {}, 0755);
    ASSERT_FALSE(HasFatalFailure());
    const std::string beside = lists + "/FILES.TAG";
    const std::string place = placeIn(home + "/.local/share");
    const std::string besideLine = tagPlaceLine(AppendPlace{"FILES.TAG", {}, {}, {}});
    // The program's home folder, shown as ~, is not the test's.
    const std::string placeLine = withNameFitted(tagPlaceOpening, "~" + place.substr(home.size()), "");
    // Read-only as a share remounted so is: the file beside too.
    ASSERT_EQ(::chmod(beside.c_str(), 0444), 0);

    const std::string header = headerOf("FILES.LST");
    // Beside, the lines of each run that tagged there.
    const auto viewBoth = [&](TagRun& run, int runsBeside) {
        run.answer("C", prompt::tagFileEnd);
        std::vector<std::string> rows{besideLine, header};
        for (int i = 0; i < runsBeside; ++i) rows.insert(rows.end(), {firstLine, secondLine});
        rows.insert(rows.end(), {placeLine, header, firstLine, secondLine});
        for (std::size_t row = 1; row <= rows.size(); ++row) {
            const std::string& expected = rows[row - 1];
            const std::string shown = run.session().rowText(static_cast<int>(row));
            EXPECT_EQ(expected == header ? headerLines(shown + "\r\n") : shown, expected) << row;
        }
        run.answer(" ", prompt::mainMenuTitle);
    };
    const std::string named = placeNamed(beside.substr(lists.size() + 1) + " and " + place);

    // The folder read-only: the tags go to the user's place; both are shown.
    std::string output = tagBothAsNobody({}, [&](TagRun& run) { viewBoth(run, 1); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(endsWith(output, named)) << lastLines(output);

    // Writable again: the tags go beside; erase empties both.
    ASSERT_EQ(::chmod(beside.c_str(), 0644), 0);
    output = tagBothAsNobody(
        {},
        [&](TagRun& run) {
            viewBoth(run, 2);
            run.answer("E", prompt::erased(""));
            run.expect(prompt::mainMenuTitle);
        },
        0755);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(endsWith(output, named)) << lastLines(output);
    EXPECT_EQ(headerLines(test::readBytes(beside)), header);
    EXPECT_EQ(headerLines(test::readBytes(place)), header);
}

INSTANTIATE_TEST_SUITE_P(Planted, TagFileInUserDataPlanted,
                         ::testing::Values(PlantedCase{"SymbolicLink", true}, PlantedCase{"OthersFolder", false}),
                         [](const auto& info) { return std::string(info.param.what); });

// A list folder whose place in the user's data folder has a path longer
// than PATH_MAX, though the folder's own is shorter: the tag file written
// there is viewed and erased there too.
TEST_F(TagFilePlace, ATagFileBeyondPathMaxIsViewedAndErasedWhereItWasWritten) {
    constexpr std::size_t folderLength = 4050;
    std::string deep = lists;
    while (deep.size() + 201 < folderLength - 201) deep += "/" + std::string(200, 'd');
    deep += "/" + std::string(folderLength - deep.size() - 1, 'e');
    std::filesystem::create_directories(deep);
    test::writeBytes(deep + "/FILES.LST", list);
    ASSERT_GT((home + "/.local/share/kelpin/tags" + realPath(deep) + "/FILES.TAG").size(), std::size_t{PATH_MAX});
    Launch launch = asNobody({});
    launch.environment = {{"HOME", home}, {"XDG_DATA_HOME", ""}};
    TagRun run(deep, launch, setpriv);
    ASSERT_NO_FATAL_FAILURE(run.toMenu());
    ASSERT_NO_FATAL_FAILURE(run.page());
    ASSERT_NO_FATAL_FAILURE(run.tag("A", firstLine));
    ASSERT_NO_FATAL_FAILURE(run.answer("X", prompt::mainMenu));
    ASSERT_NO_FATAL_FAILURE(run.answer("C", prompt::tagFileEnd));
    EXPECT_EQ(run.session().rowText(2), firstLine);
    ASSERT_NO_FATAL_FAILURE(run.answer(" ", prompt::mainMenuTitle));
    ASSERT_NO_FATAL_FAILURE(run.answer("E", prompt::erased("")));
    ASSERT_NO_FATAL_FAILURE(run.expect(prompt::mainMenuTitle));
    ASSERT_NO_FATAL_FAILURE(run.answer("C", prompt::tagFileEnd));
    EXPECT_EQ(run.session().rowText(2), prompt::tagFileEnd);
    ASSERT_NO_FATAL_FAILURE(run.answer(" ", prompt::mainMenuTitle));
    ASSERT_NO_FATAL_FAILURE(run.quitFromMenu());
}

// A folder under /usr (here one of the test's own, bound over an empty one
// there in a mount namespace of the test's own) is read-only data: its list
// tags into the user's place even for root, who may write there.
TEST(TagFileUnderUsr, GoesToTheUsersPlaceEvenForRoot) {
    test::TemporaryDirectory dir;
    std::string target;
    for (const char* folder : {"/usr/games", "/usr/src", "/usr/local/games", "/usr/local/src"}) {
        if (std::filesystem::is_directory(folder)) {
            target = folder;
            break;
        }
    }
    if (target.empty()) GTEST_SKIP() << "no folder under /usr to bind over";
    const std::string lists = dir.path() + "/lists";
    const std::string home = dir.path() + "/home";
    std::filesystem::create_directory(lists);
    std::filesystem::create_directory(home);
    test::writeBytes(lists + "/FILES.LST", list);
    const BoundOver bound(lists, target);
    if (!bound.whyNot().empty()) GTEST_SKIP() << "needs root to bind a folder over one under /usr: " << bound.whyNot();
    Launch launch;
    launch.environment = {{"HOME", home}, {"XDG_DATA_HOME", ""}};
    TagRun run(target, launch);
    ASSERT_NO_FATAL_FAILURE(run.toMenu());
    ASSERT_NO_FATAL_FAILURE(run.page());
    ASSERT_NO_FATAL_FAILURE(run.tag("A", firstLine));
    ASSERT_NO_FATAL_FAILURE(run.quitFromPage());
    const std::string place = home + "/.local/share/kelpin/tags" + target + "/FILES.TAG";
    EXPECT_EQ(headerLines(test::readBytes(place)), headerOf("FILES.LST") + firstLine + "\r\n");
    EXPECT_FALSE(exists(lists + "/FILES.TAG"));
    EXPECT_TRUE(endsWith(run.session().rawOutput(), placeNamed(place))) << lastLines(run.session().rawOutput());
}

}  // namespace
}  // namespace kelpin::e2e
