// Discs through the real program: a folder tree, ISO images (one in the tree
// as a shelf), archives and a compressed list, each opened by the name a
// user types, paged and searched as one list of areas, and tagged under the
// areas' headings.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "other_user.h"
#include "support/disc_tools.h"
#include "support/file_bytes.h"
#include "support/temporary_directory.h"
#include "tag_file_runs.h"

namespace kelpin::e2e {
namespace {

Launch naming(const std::string& name) {
    Launch launch;
    launch.arguments = {name};
    return launch;
}

// A hit the search offers (the line on row 5) and the answer it gets.
struct Hit {
    std::string line;
    char answer;
};

// Searches from the main menu and answers each hit in turn, then waits for
// the end of the list and the menu. The first hit's row 4 must hold
// firstFound.
void searchAndAnswer(TagRun& run, const std::string& needle, const std::vector<Hit>& hits,
                     const std::string& firstFound = "") {
    ASSERT_NO_FATAL_FAILURE(run.answer("B", prompt::searchString));
    run.session().type(needle + "\r");
    for (const Hit& hit : hits) {
        ASSERT_TRUE(run.session().waitUntil([&] {
            return run.session().rowText(5) == hit.line && run.session().findText(prompt::hit);
        })) << run.session().screenText();
        if (&hit == &hits.front()) {
            EXPECT_NE(run.session().rowText(4).find(firstFound), std::string::npos) << run.session().screenText();
        }
        run.session().type(std::string(1, hit.answer) + "\r");
    }
    ASSERT_NO_FATAL_FAILURE(run.expect(prompt::endOfList));
    run.session().type("\r");
    ASSERT_NO_FATAL_FAILURE(run.expect(prompt::mainMenu));
}

// The byte the search names for a hit on line: the one after its line end.
std::size_t byteAfter(const std::string& list, const std::string& line) { return list.find(line) + line.size() + 3; }
std::string foundAt(const std::string& list, const std::string& line) {
    return "At Byte " + std::to_string(byteAfter(list, line));
}

TEST(DiscJourney, AFolderTreeIsOneListOfAreasSearchedAndTaggedUnderItsHeadings) {
    test::TemporaryDirectory dir;
    const std::string disc = dir.path() + "/cpm";
    test::writeTreeFile(disc + "/FILES.BBS", "Root list\r\n");
    test::writeTreeFile(disc + "/GAMES/FILES.BBS", "CHESS.ARC  Chess for Z80\r\n");
    // A second description of the same files is never offered.
    test::writeTreeFile(disc + "/GAMES/00-INDEX.TXT", "CHESS.ARC  chess again\r\n");
    test::writeTreeFile(disc + "/utils/FILES.LST", "CHESSCLK.COM  chess clock");
    test::writeTreeFile(disc + "/utils/deep/DESCRIPT.ION", "ZAP.COM  zapper\r\n\x1a");
    test::writeTreeFile(dir.path() + "/shelf/BIN/FILES.BBS", "CHESSDB.LBR  chess database\r\n");
    test::makeIsoImage(dir.path() + "/shelf", disc + "/TOOLS.ISO");
    const std::string areas =
        "path: \\\r\nRoot list\r\n"
        "path: \\GAMES\r\nCHESS.ARC  Chess for Z80\r\n"
        "path: \\TOOLS.ISO\\BIN\r\nCHESSDB.LBR  chess database\r\n"
        "path: \\utils\r\nCHESSCLK.COM  chess clock\r\n"
        "path: \\utils\\deep\r\nZAP.COM  zapper\r\n";

    TagRun run(dir.path(), naming("cpm"));
    ASSERT_NO_FATAL_FAILURE(run.expect(prompt::mainMenu));
    ASSERT_NO_FATAL_FAILURE(run.page());
    for (int row = 1; row <= 10; ++row) {
        const std::size_t start = [&] {
            std::size_t at = 0;
            for (int line = 1; line < row; ++line) at = areas.find('\n', at) + 1;
            return at;
        }();
        EXPECT_NE(run.session().rowText(row).find(areas.substr(start, areas.find('\r', start) - start)),
                  std::string::npos)
            << run.session().screenText();
    }
    ASSERT_NO_FATAL_FAILURE(run.answer("X", prompt::mainMenu));
    ASSERT_NO_FATAL_FAILURE(searchAndAnswer(
        run, "chess",
        {{"CHESS.ARC  Chess for Z80", 'T'}, {"CHESSDB.LBR  chess database", 'S'}, {"CHESSCLK.COM  chess clock", 'T'}}));
    ASSERT_NO_FATAL_FAILURE(run.quitFromMenu());
    const std::string tagged = headerOf("CPM") +
                               "path: \\GAMES\r\nCHESS.ARC  Chess for Z80\r\n"
                               "path: \\utils\r\nCHESSCLK.COM  chess clock\r\n";
    EXPECT_EQ(headerLines(test::readBytes(dir.path() + "/CPM.TAG")), tagged);

    // Another run tags in the area the tag file ends with: no second heading.
    TagRun again(dir.path(), naming("CPM/"));
    ASSERT_NO_FATAL_FAILURE(again.expect(prompt::mainMenu));
    ASSERT_NO_FATAL_FAILURE(searchAndAnswer(again, "clock", {{"CHESSCLK.COM  chess clock", 'T'}},
                                            foundAt(areas, "CHESSCLK.COM  chess clock")));
    ASSERT_NO_FATAL_FAILURE(again.quitFromMenu());
    EXPECT_EQ(headerLines(test::readBytes(dir.path() + "/CPM.TAG")), tagged + "CHESSCLK.COM  chess clock\r\n");
}

// Two areas whose lists go on under a file's line: with `|` (PCBoard) and
// indented (FILES.BBS).
const std::string colossal = "COLCA350.ARC     51200  01-02-88  350 Point version of Collossal Caves";
const std::string colossalMore = "                                  | Adventure Game.";
const std::string zapper = "ZAP.COM  Disk zapper";
const std::string zapperMore = "   for adventure disks";
const std::string zapperLast = "   of every kind";
const std::string entriesAreas = "path: \\GAMES\r\n" + colossal + "\r\n" + colossalMore +
                                 "\r\nZORK.ARC          9000  05-06-91  Text game\r\n"
                                 "path: \\UTILS\r\n" +
                                 zapper + "\r\n" + zapperMore + "\r\n" + zapperLast + "\r\nZIP.COM  Packer\r\n";

// A hit's row as the search writes it: the line and 35 blanks, within the
// row's 80 columns; what the row held before may show past them.
bool showsHitLine(std::string row, const std::string& line) {
    row.resize(std::max<std::size_t>(row.size(), 80), ' ');
    return row.starts_with((line + std::string(35, ' ')).substr(0, 80));
}

TEST(DiscJourney, WithEntriesAHitInADescriptionIsOfferedAndTaggedAsItsWholeEntryUnderItsArea) {
    // Without the option a description line is passed over, as always.
    for (const bool entries : {true, false}) {
        SCOPED_TRACE(entries ? "--entries" : "without it");
        test::TemporaryDirectory dir;
        test::writeTreeFile(dir.path() + "/cpm/GAMES/FILES.BBS",
                            colossal + "\r\n" + colossalMore + "\r\nZORK.ARC          9000  05-06-91  Text game\r\n");
        test::writeTreeFile(dir.path() + "/cpm/UTILS/FILES.BBS",
                            zapper + "\r\n" + zapperMore + "\r\n" + zapperLast + "\r\nZIP.COM  Packer\r\n");
        Launch launch = naming("cpm");
        if (entries) launch.arguments.insert(launch.arguments.begin(), "--entries");

        TagRun run(dir.path(), launch);
        ASSERT_NO_FATAL_FAILURE(run.expect(prompt::mainMenu));
        ASSERT_NO_FATAL_FAILURE(run.answer("B", prompt::searchString));
        run.session().type("adventure\r");
        if (entries) {
            int count = 0;
            for (const auto& [fileLine, hitLine] : {std::pair{colossal, colossalMore}, std::pair{zapper, zapperMore}}) {
                const std::string heading =
                    prompt::found("ADVENTURE", static_cast<std::int64_t>(byteAfter(entriesAreas, hitLine)), ++count);
                ASSERT_TRUE(run.session().waitUntil([&] {
                    return run.session().findText(heading) && run.session().findText(prompt::hit);
                })) << run.session().screenText();
                EXPECT_TRUE(showsHitLine(run.session().rowText(5), fileLine)) << run.session().screenText();
                EXPECT_TRUE(showsHitLine(run.session().rowText(6), hitLine)) << run.session().screenText();
                run.session().type("T\r");
            }
        }
        ASSERT_NO_FATAL_FAILURE(run.expect(prompt::endOfList));
        ASSERT_NO_FATAL_FAILURE(run.answer("", prompt::mainMenu));
        ASSERT_NO_FATAL_FAILURE(run.quitFromMenu());
        EXPECT_EQ(headerLines(test::readBytes(dir.path() + "/CPM.TAG")),
                  headerOf("CPM") +
                      (entries ? "path: \\GAMES\r\n" + colossal + "\r\n" + colossalMore + "\r\n" + "path: \\UTILS\r\n" +
                                     zapper + "\r\n" + zapperMore + "\r\n" + zapperLast + "\r\n"
                               : ""));
    }
}

TEST(DiscJourney, AnImageWithAMasterListIsThatListTaggedUnderItsOwnHeadings) {
    test::TemporaryDirectory dir;
    const std::string master =
        "CP/M disc index\r\n"
        "path: \\BEEHIVE\\GAMES\r\nPACMAN.LBR  pac\r\n"
        "path: \\BEEHIVE\\UTILS\r\nPACKER.COM  packer\r\n";
    test::writeTreeFile(dir.path() + "/tree/00_INDEX.TXT", master);
    test::writeTreeFile(dir.path() + "/tree/BEEHIVE/GAMES/FILES.BBS", "PACMAN.LBR  pac, the area's own list\r\n");
    test::makeIsoImage(dir.path() + "/tree", dir.path() + "/CPM.ISO");

    TagRun run(dir.path());
    ASSERT_NO_FATAL_FAILURE(run.toMenu("cpm.iso"));
    ASSERT_NO_FATAL_FAILURE(searchAndAnswer(run, "pac", {{"PACMAN.LBR  pac", 'T'}, {"PACKER.COM  packer", 'T'}}));
    ASSERT_NO_FATAL_FAILURE(run.quitFromMenu());
    EXPECT_EQ(headerLines(test::readBytes(dir.path() + "/CPM.TAG")),
              headerOf("CPM.ISO") +
                  "path: \\BEEHIVE\\GAMES\r\nPACMAN.LBR  pac\r\npath: \\BEEHIVE\\UTILS\r\nPACKER.COM  packer\r\n");
}

struct ArchiveCase {
    std::string name;
    std::vector<std::string> maker;  // run in the folder that holds A/ and B/
    std::string tagName;
};

class DiscArchive : public testing::TestWithParam<ArchiveCase> {};

TEST_P(DiscArchive, OpensInPlaceAsAListOfAreas) {
    test::TemporaryDirectory dir;
    test::writeTreeFile(dir.path() + "/A/FILES.BBS", "ZAP.COM  zapper\r\n");
    test::writeTreeFile(dir.path() + "/B/FILES.BBS", "ZIP.COM  zipper\r\n");
    test::runTool(GetParam().maker, dir.path());
    std::filesystem::remove_all(dir.path() + "/A");
    std::filesystem::remove_all(dir.path() + "/B");

    TagRun run(dir.path());
    ASSERT_NO_FATAL_FAILURE(run.toMenu(GetParam().name));
    ASSERT_NO_FATAL_FAILURE(searchAndAnswer(run, "zipper", {{"ZIP.COM  zipper", 'T'}}));
    ASSERT_NO_FATAL_FAILURE(run.quitFromMenu());
    EXPECT_EQ(headerLines(test::readBytes(dir.path() + "/" + GetParam().tagName)),
              headerOf(GetParam().name) + "path: \\B\r\nZIP.COM  zipper\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DiscArchive,
    testing::Values(ArchiveCase{"AREAS.ZIP", {"zip", "-q", "-r", "AREAS.ZIP", "A", "B"}, "AREAS.TAG"},
                    ArchiveCase{"OLD.LZH", {"lha", "-aq", "OLD.LZH", "A", "B"}, "OLD.TAG"},
                    // Told by content: an archive named as a list is still an archive.
                    ArchiveCase{"AREAS.TXT", {"zip", "-q", "-r", "AREAS.TXT", "A", "B"}, "AREAS.TAG"}),
    [](const testing::TestParamInfo<ArchiveCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) c = c == '.' ? '_' : c;
        return name;
    });

TEST(DiscJourney, AListCompressedWholeIsTheListInsideTaggedAsThatList) {
    test::TemporaryDirectory dir;
    dir.writeFile("FILES.LST", "ZAP.COM  zapper\r\nZIP.COM  zipper\r\n");
    test::runTool({"gzip", "FILES.LST"}, dir.path());

    TagRun run(dir.path());
    ASSERT_NO_FATAL_FAILURE(run.toMenu("files.lst.gz"));
    ASSERT_NO_FATAL_FAILURE(searchAndAnswer(run, "zipper", {{"ZIP.COM  zipper", 'T'}}));
    ASSERT_NO_FATAL_FAILURE(run.quitFromMenu());
    EXPECT_EQ(headerLines(test::readBytes(dir.path() + "/FILES.TAG")),
              headerOf("FILES.LST.GZ") + "ZIP.COM  zipper\r\n");
}

// Where no thread is to be had (the user's process limit is reached), the
// walk lists every folder itself: the disc opens whole, its areas in order.
TEST(DiscJourney, AFolderTreeOpensWholeWhereNoThreadIsToBeHad) {
    if (const std::string why = whyNotAsNobody(); !why.empty()) GTEST_SKIP() << why;
    if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no prlimit";
    // A user of its own: no other process counts against its limit.
    constexpr uid_t user = 61532;
    test::TemporaryDirectory dir;
    std::vector<Hit> hits;
    for (const std::string set : {"b", "A", "c"}) {
        for (const std::string area : {"Z", "x", "Y"}) {
            const std::string line = "ZAP.COM  zapper of " + set + area;
            test::writeTreeFile(dir.path() + "/cpm/" + set + "/" + area + "/FILES.BBS", line + "\r\n");
        }
    }
    for (const std::string line : {"A", "b", "c"}) {
        for (const std::string area : {"x", "Y", "Z"}) hits.push_back({"ZAP.COM  zapper of " + line + area, 'S'});
    }
    ASSERT_EQ(::lchown(dir.path().c_str(), user, user), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        ASSERT_EQ(::lchown(entry.path().c_str(), user, user), 0) << entry.path();
    }

    Launch launch;
    launch.arguments = {"--nproc=1",
                        setprivPath(),
                        "--reuid=" + std::to_string(user),
                        "--regid=" + std::to_string(user),
                        "--clear-groups",
                        "--",
                        KELPIN_BINARY,
                        "cpm"};
    // A sanitized build's leak check at the end wants a thread of its own,
    // which is not to be had either; other runs check the same paths.
    launch.environment = {{"HOME", dir.path()}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    TagRun run(dir.path(), launch, "/usr/bin/prlimit");
    ASSERT_NO_FATAL_FAILURE(run.expect(prompt::mainMenu));
    const std::string limits = test::readBytes("/proc/" + std::to_string(run.session().pid()) + "/limits");
    EXPECT_NE(limits.find("Max processes             1"), std::string::npos) << limits;
    ASSERT_NO_FATAL_FAILURE(searchAndAnswer(run, "zapper", hits));
    ASSERT_NO_FATAL_FAILURE(run.quitFromMenu());
}

// An image in a folder the user may not write in tags into the user's place,
// named after the image, and the run says where.
TEST(DiscJourney, AnImageInAFolderThatCannotHoldItsTagFileTagsIntoTheUsersPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv";
    test::TemporaryDirectory dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    test::writeTreeFile(dir.path() + "/tree/BEEHIVE/FILES.BBS", "ZAP.COM  zapper\r\n");
    test::makeIsoImage(dir.path() + "/tree", dir.path() + "/CPM.ISO");
    const std::string home = dir.path() + "/home";
    std::filesystem::create_directory(home);
    ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);

    Launch launch;
    launch.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "--", KELPIN_BINARY};
    launch.environment = {{"HOME", home}, {"XDG_DATA_HOME", ""}};
    TagRun run(dir.path(), launch, "/usr/bin/setpriv");
    ASSERT_NO_FATAL_FAILURE(run.toMenu("cpm.iso"));
    ASSERT_NO_FATAL_FAILURE(searchAndAnswer(run, "zap", {{"ZAP.COM  zapper", 'T'}}));
    ASSERT_NO_FATAL_FAILURE(run.quitFromMenu());
    char real[PATH_MAX];
    ASSERT_NE(::realpath(dir.path().c_str(), real), nullptr);
    const std::string place = home + "/.local/share/kelpin/tags" + real + "/CPM.TAG";
    EXPECT_EQ(headerLines(test::readBytes(place)), headerOf("CPM.ISO") + "path: \\BEEHIVE\r\nZAP.COM  zapper\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/CPM.TAG"));
    EXPECT_NE(run.session().rawOutput().find("kelpin: tagged lines are in "), std::string::npos);
}

}  // namespace
}  // namespace kelpin::e2e
