// A line of a disc's area goes into the tag file after the area's heading
// only where the file's last heading, looked for back from its end, names
// another area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/held_line.h"
#include "files/text_file.h"
#include "support/file_bytes.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

struct HeadingCase {
    std::string label;
    std::string before;  // the tag file's bytes before the tag
    std::string heading;
    std::string after;
};

TEST(AppendUnderHeading, WritesTheHeadingOnlyWhereTheLastHeadingNamesAnotherArea) {
    const std::string header = "<<<  HEADER  >>>\r\n";
    const std::string far(70 * 1024, 'x');
    const std::vector<HeadingCase> cases = {
        {"empty file", "", "path: \\A", header + "path: \\A\r\nZAP.COM\r\n"},
        {"header only", header, "path: \\A", header + "path: \\A\r\nZAP.COM\r\n"},
        {"same area", header + "path: \\A\r\nZIP.COM\r\n", "path: \\A", header + "path: \\A\r\nZIP.COM\r\nZAP.COM\r\n"},
        {"another area", header + "path: \\A\r\nZIP.COM\r\n", "path: \\B",
         header + "path: \\A\r\nZIP.COM\r\npath: \\B\r\nZAP.COM\r\n"},
        {"the last of several", header + "path: \\B\r\nX\r\nPATH: \\A\r\nY\r\n", "PATH: \\A",
         header + "path: \\B\r\nX\r\nPATH: \\A\r\nY\r\nZAP.COM\r\n"},
        {"a line that only holds path:", header + "path: \\A\r\nZIP.COM  see path: \\B\r\n", "path: \\A",
         header + "path: \\A\r\nZIP.COM  see path: \\B\r\nZAP.COM\r\n"},
        // Looked for a bounded way back: a heading further off goes in again.
        {"beyond the look-back", header + "path: \\A\r\n" + far + "\r\n", "path: \\A",
         header + "path: \\A\r\n" + far + "\r\npath: \\A\r\nZAP.COM\r\n"},
    };
    for (const HeadingCase& c : cases) {
        test::TemporaryDirectory dir;
        const std::string tags = dir.path() + "/CPM.TAG";
        if (!c.before.empty()) test::writeBytes(tags, c.before);
        dir.writeFile("FILES.LST", "ZAP.COM\r\n");
        TextFile list = openForReading(dir.path() + "/FILES.LST");
        const HeldLine line = list.readLine();
        TextFile tagFile = openForAppending(tags, "<<<  HEADER  >>>");
        tagFile.writeLinesUnder(c.heading, {&line, 1}, list);
        tagFile.close();
        EXPECT_EQ(test::readBytes(tags), c.after) << c.label;
    }
}

}  // namespace
}  // namespace kelpin
