// The list of areas a disc is read as: which list of a folder, the headings
// and where they stand, and what a list's end becomes inside it.
#include "discs/area_list.h"

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/disc_tools.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

// Reads with pread from offset 0, so the file's own position neither matters nor moves. End of
// file and a read error both end the loop, so an error shows as missing bytes.
std::string bytesOf(const AreaList& list) {
    std::string bytes;
    char block[4096];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(list.file.get(), block, sizeof block, at);
        if (got <= 0) return bytes;
        bytes.append(block, static_cast<std::size_t>(got));
        at += got;
    }
}

struct ChoiceCase {
    std::vector<std::string> files;  // names in one folder, each holding its own name
    std::string chosen;
};

TEST(AreaList, TakesTheBestListOfEachFolder) {
    // Rank decides, not the order given: descript.ion beats allfiles.lst, and 00_INDEX.TXT beats
    // FILES.LST. README.TXT is no list name and is passed over.
    const std::vector<ChoiceCase> cases = {
        {{"FILES.BBS", "00-INDEX.TXT", "DESCRIPT.ION", "ALLFILES.TXT"}, "FILES.BBS"},
        {{"allfiles.lst", "descript.ion"}, "descript.ion"},
        {{"00_INDEX.TXT", "FILES.LST", "README.TXT"}, "00_INDEX.TXT"},
        {{"WILDCAT.TXT", "ALLFILES.TXT", "FILES.TXT"}, "FILES.TXT"},
        {{"Files.Bbs", "files.lst"}, "Files.Bbs"},
    };
    for (const ChoiceCase& c : cases) {
        test::TemporaryDirectory dir;
        // The folder is A because at the root an ALLFILES.TXT can stand for the whole disc.
        for (const std::string& file : c.files) test::writeTreeFile(dir.path() + "/disc/A/" + file, file + "\r\n");
        const AreaList list = readAreaList(describeName(dir.path() + "/disc"));
        EXPECT_EQ(bytesOf(list), "path: \\A\r\n" + c.chosen + "\r\n") << c.chosen;
    }
}

TEST(AreaList, EndsEveryListWithALineEndAndPlacesItsHeadings) {
    test::TemporaryDirectory dir;
    test::writeTreeFile(dir.path() + "/disc/FILES.BBS", "root\r\n");
    test::writeTreeFile(dir.path() + "/disc/A/FILES.BBS", "no line end");
    test::writeTreeFile(dir.path() + "/disc/A/B/FILES.BBS", "ended by Ctrl-Z\r\n\x1a");
    test::writeTreeFile(dir.path() + "/disc/c/FILES.BBS", "LF only\n");
    const AreaList list = readAreaList(describeName(dir.path() + "/disc"));
    const std::string bytes = bytesOf(list);
    // A missing line end is added as CR LF, a final Ctrl-Z is dropped and a bare LF stays, so a
    // heading cannot land on the last line of the list before it.
    EXPECT_EQ(bytes,
              "path: \\\r\nroot\r\n"
              "path: \\A\r\nno line end\r\n"
              "path: \\A\\B\r\nended by Ctrl-Z\r\n"
              "path: \\c\r\nLF only\n");
    std::vector<std::string> headings;
    for (const AreaHeading& heading : list.headings) {
        // A start is an offset into the joined bytes: 9 for the root's heading line and 6 for its
        // list put the heading of A at 15.
        EXPECT_EQ(bytes.substr(static_cast<std::size_t>(heading.start), heading.line.size()), heading.line);
        headings.push_back(heading.line);
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"path: \\", "path: \\A", "path: \\A\\B", "path: \\c"}));
    const std::int64_t inB = static_cast<std::int64_t>(bytes.find("ended"));
    ASSERT_NE(headingOver(list.headings, inB), nullptr);
    EXPECT_EQ(headingOver(list.headings, inB)->line, "path: \\A\\B");
    // A heading's own first byte already counts as under it.
    EXPECT_EQ(headingOver(list.headings, list.headings[1].start)->line, "path: \\A");
}

TEST(AreaList, AMasterListAtTheRootIsTheWholeDiscWithItsOwnHeadings) {
    test::TemporaryDirectory dir;
    const std::string master = "Index\r\npath: \\A\r\nZAP.COM\r\nPATH: \\B\r\nZIP.COM\r\n";
    test::writeTreeFile(dir.path() + "/disc/ALLFILES.TXT", master);
    // This list must not appear in the result: the master list replaces it.
    test::writeTreeFile(dir.path() + "/disc/A/FILES.BBS", "ZAP.COM  the area's own\r\n");
    const AreaList list = readAreaList(describeName(dir.path() + "/disc"));
    EXPECT_EQ(bytesOf(list), master);
    ASSERT_EQ(list.headings.size(), 2u);
    // Index and its CR LF take 7 bytes.
    EXPECT_EQ(list.headings[0].start, 7);
    EXPECT_EQ(list.headings[1].line, "PATH: \\B");
    // Text before the first heading has none over it, so callers must expect null.
    EXPECT_EQ(headingOver(list.headings, 0), nullptr);
}

}  // namespace
}  // namespace kelpin
