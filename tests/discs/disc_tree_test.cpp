/*
 * Checks how a disc is recognised and walked, whether it is a folder tree or an image file.
 * describeName tells the kind from the content and gives the path of the tag file; walkDisc takes
 * that description and hands each file, with the folders above it, to a visitor that may read its
 * bytes. The ranking of list names and the ordering of names are also tested by themselves. Tests
 * that need files build them in a temporary directory of their own.
 */
#include "discs/disc_tree.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discs/list_names.h"
#include "files/file_error.h"
#include "support/disc_tools.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

struct PreferenceCase {
    std::string name;
    std::optional<int> preference;
};

TEST(ListNames, AreTheBbsNamesInTheirOrderWithoutRegardToCaseOrVersion) {
    // A lower number is a better list, and an empty one means no list. A numeric version as in
    // FILES.LST;1 is ignored, while ;X or a further .GZ makes another name.
    const std::vector<PreferenceCase> cases = {
        {"FILES.BBS", 0},  {"files.bbs", 0},     {"00-Index.txt", 1}, {"00_INDEX.TXT", 2}, {"FILES.LST;1", 3},
        {"Files.Txt", 4},  {"WILDCAT.TXT", 5},   {"descript.ion", 6}, {"ALLFILES.LST", 7}, {"allfiles.txt", 8},
        {"FILES.BAK", {}}, {"FILES.BBS.GZ", {}}, {"XFILES.BBS", {}},  {"FILES.BBS;X", {}},
    };
    for (const PreferenceCase& c : cases) EXPECT_EQ(listPreference(c.name), c.preference) << c.name;
}

TEST(ListNames, OrderFoldersByNameWithoutRegardToCaseThenByBytes) {
    // By bytes alone GAMES would come before beehive, as G is 0x47 and b is 0x62. Bytes decide
    // only between names equal but for case: A before a.
    const std::vector<std::pair<std::string, std::string>> before = {
        {"beehive", "GAMES"}, {"Games", "utils"}, {"A", "a"}, {"CPM", "CPM.ISO"}, {"Z80", "z80asm"},
    };
    for (const auto& [first, second] : before) {
        EXPECT_TRUE(namedBefore(first, second)) << first << " " << second;
        EXPECT_FALSE(namedBefore(second, first)) << first << " " << second;
    }
}

// "AREA|NAME" for each file, in the walk's order, and the bytes read of those
// named read.
std::vector<std::string> walked(const DiscName& disc, const std::string& read = "", std::string* bytes = nullptr) {
    std::vector<std::string> files;
    walkDisc(disc, [&](const DiscFile& file) {
        std::string area;
        // Files at the root have no folders above them, so their entry starts with the bar.
        for (const std::string& folder : file.area) area += (area.empty() ? "" : "/") + folder;
        files.push_back(area + "|" + std::string(file.name));
        if (bytes && file.name == read) file.read([&](std::string_view block) { bytes->append(block); });
    });
    return files;
}

TEST(DiscWalk, GoesThroughAFolderTreeDepthFirstFilesBeforeFoldersAndImagesAsFolders) {
    test::TemporaryDirectory dir;
    const std::string root = dir.path() + "/disc";
    test::writeTreeFile(root + "/FILES.BBS", "root\r\n");
    test::writeTreeFile(root + "/utils/files.lst", "u\r\n");
    test::writeTreeFile(root + "/Games/FILES.BBS", "g\r\n");
    test::writeTreeFile(root + "/Games/00-index.txt", "g2\r\n");
    test::writeTreeFile(root + "/Games/arcade/FILES.TXT", "a\r\n");
    test::writeTreeFile(dir.path() + "/shelf/CPM/FILES.BBS", "cpm\r\n");
    // The image holds what is inside shelf, so its first folder is CPM. The shelf lies outside
    // root, or the walk would find it too.
    test::makeIsoImage(dir.path() + "/shelf", root + "/beehive.iso");
    const DiscName disc = describeName(root);
    ASSERT_EQ(disc.kind, NameKind::folder);
    std::string bytes;
    // Folders and images sort together: beehive.iso, Games, utils. Inside Games its two files come
    // before arcade.
    EXPECT_EQ(walked(disc, "00-index.txt", &bytes),
              (std::vector<std::string>{"|FILES.BBS", "beehive.iso/CPM|FILES.BBS", "Games|00-index.txt",
                                        "Games|FILES.BBS", "Games/arcade|FILES.TXT", "utils|files.lst"}));
    EXPECT_EQ(bytes, "g2\r\n");
}

// Enough folders, two levels deep, that many are listed ahead of the walk at
// once: the areas still come in their order, each list's bytes with them,
// those read with the listing and one too large for that alike.
TEST(DiscWalk, KeepsTheOrderOfAreasAndTheBytesOfListsWhateverIsListedAhead) {
    test::TemporaryDirectory dir;
    const std::string root = dir.path() + "/disc";
    const std::string large(ReadAhead::fileBytes + 1000, 'x');
    std::vector<std::string> expected;
    std::map<std::string, std::string> written;
    // Expected entries are recorded in the order of these calls, so the loops must create areas in
    // the order the walk should give: a folder before its subfolders, names ascending.
    auto list = [&](const std::string& area, const std::string& bytes) {
        test::writeTreeFile(root + "/" + area + "/FILES.BBS", bytes);
        test::writeTreeFile(root + "/" + area + "/ZAP.COM", "not a list");
        expected.push_back(area + "|FILES.BBS");
        expected.push_back(area + "|ZAP.COM");
        written[area] = bytes;
    };
    // Starting at 10 keeps the numbers two digits long, so order by name is order by number; set2
    // would sort after set10.
    for (int top = 0; top < 12; ++top) {
        // Either case, so that the order is by name without regard to it.
        const std::string set = (top % 2 ? "SET" : "set") + std::to_string(10 + top);
        list(set, set + "\r\n");
        for (int sub = 0; sub < 5; ++sub) {
            const std::string area = set + "/" + (sub % 2 ? "area" : "AREA") + std::to_string(sub);
            list(area, top == 7 && sub == 3 ? large : area + " list\r\n");
        }
    }
    std::vector<std::string> files;
    std::map<std::string, std::string> read;
    walkDisc(
        describeName(root),
        [&](const DiscFile& file) {
            std::string area;
            for (const std::string& folder : file.area) area += (area.empty() ? "" : "/") + folder;
            files.push_back(area + "|" + std::string(file.name));
            if (file.name == "FILES.BBS") file.read([&](std::string_view block) { read[area].append(block); });
        },
        [](std::string_view name) { return listPreference(name).has_value(); });
    // ZAP.COM fails the name test passed to walkDisc, yet the visitor must still be given it.
    EXPECT_EQ(files, expected);
    EXPECT_EQ(read, written);
}

TEST(DiscWalk, ReadsAnImageInPlace) {
    test::TemporaryDirectory dir;
    test::writeTreeFile(dir.path() + "/tree/BEEHIVE/GAMES/FILES.BBS", "games\r\n");
    test::writeTreeFile(dir.path() + "/tree/BEEHIVE/FILES.BBS", "bee\r\n");
    // BEEHIVE is the first folder of an area here: an image that is itself the disc adds no name
    // of its own.
    test::makeIsoImage(dir.path() + "/tree", dir.path() + "/CPM.ISO");
    const DiscName disc = describeName(dir.path() + "/CPM.ISO");
    ASSERT_EQ(disc.kind, NameKind::image);
    std::string bytes;
    std::vector<std::string> files = walked(disc, "FILES.BBS", &bytes);
    // Sorted, as the order inside the image is not tested here.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"BEEHIVE/GAMES|FILES.BBS", "BEEHIVE|FILES.BBS"}));
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
}

TEST(DiscWalk, RefusesALoopOfSymbolicLinks) {
    test::TemporaryDirectory dir;
    test::writeTreeFile(dir.path() + "/disc/A/FILES.BBS", "a\r\n");
    // The target is relative to the link's own folder, so UP leads back to disc and the path
    // A/UP/A/UP would never end.
    std::filesystem::create_directory_symlink("..", dir.path() + "/disc/A/UP");
    try {
        walked(describeName(dir.path() + "/disc"));
        FAIL() << "the loop was walked";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("a loop of symbolic links"), std::string::npos) << error.what();
    }
}

struct NameCase {
    std::string file;
    std::string bytes;  // empty: a folder
    NameKind kind;
    std::string tagName;
};

TEST(DescribeName, TellsTheKindByContentAndNamesTheTagFile) {
    test::TemporaryDirectory dir;
    // ISO 9660 keeps its first volume descriptor in sector 16, with CD001 one byte in; sectors
    // here are 2048 bytes.
    const std::string iso = std::string(16 * 2048 + 1, '\0') + "CD001" + std::string(4096, '\0');
    // Content outranks the name: CPM.TXT is an image, and BZH.LST is plain because bzip2 needs a
    // digit after BZh. The explicit lengths keep the zero bytes in the strings.
    const std::vector<NameCase> cases = {
        {"FILES.LST", "FOO.ARC  a game\r\n", NameKind::list, "FILES.TAG"},
        {"FILES.LST.GZ", "\x1f\x8b\x08", NameKind::compressedList, "FILES.TAG"},
        {"FILES.BZ", "BZh91AY", NameKind::compressedList, "F.TAG"},
        {"BZH.LST", "BZhx is a list\r\n", NameKind::list, "BZH.TAG"},
        {"LISTS.XZ",
         std::string("\xfd"
                     "7zXZ\0",
                     6),
         NameKind::compressedList, "L.TAG"},
        {"CPM.ISO", iso, NameKind::image, "CPM.TAG"},
        {"CPM.TXT", iso, NameKind::image, "CPM.TAG"},
        {"AREAS.ZIP", "PK\x03\x04", NameKind::image, "AREAS.TAG"},
        {"OLD.LZH", std::string("\x20\x00-lh5-", 7), NameKind::image, "OLD.TAG"},
        {"CPM", "", NameKind::folder, "CPM.TAG"},
    };
    for (const NameCase& c : cases) {
        if (c.bytes.empty()) {
            std::filesystem::create_directory(dir.path() + "/" + c.file);
        } else {
            dir.writeFile(c.file, c.bytes);
        }
        const DiscName disc = describeName(dir.path() + "/" + c.file);
        EXPECT_EQ(disc.kind, c.kind) << c.file;
        EXPECT_EQ(disc.tagName, dir.path() + "/" + c.tagName) << c.file;
    }
    // The folder made by the last case is used again. A trailing slash changes nothing: the tag
    // file lies beside the folder, not in it.
    EXPECT_EQ(describeName(dir.path() + "/CPM/").tagName, dir.path() + "/CPM.TAG");
}

}  // namespace
}  // namespace kelpin
