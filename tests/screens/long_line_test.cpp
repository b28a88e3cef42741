// A line of any length is one line everywhere: one slot of a page, one line
// for the search, tagged and printed whole byte for byte, one line in the
// tag file viewer. The lengths lie around every buffer and limit the code
// has, and the search string lies at the line's start, across the end of the
// reader's first buffer, and at the line's end.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "files/held_line.h"
#include "files/line_reader.h"
#include "screens/browse/page_viewer.h"
#include "screens/browse/search.h"
#include "screens/browse/search_progress.h"
#include "screens/tagfile/view_tag_file.h"
#include "search/list_scanner.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/stand_in_lp.h"
#include "support/tag_file_header.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

const std::string header = test::tagFileHeader("FILES.LST");
constexpr std::size_t bufferSize = LineReader::bufferSize;

enum class Place { Start, AcrossTheBufferEnd, End };

struct LongLineCase {
    std::string name;
    std::size_t length;
    Place place;
};

void PrintTo(const LongLineCase& c, std::ostream* out) { *out << c.name; }

std::vector<LongLineCase> cases() {
    const std::pair<const char*, std::size_t> limits[] = {
        {"PageWidth", 78},
        {"LongestWaitingProgress", SearchProgress::longestWaitingLine},
        {"LongestHeldWhole", HeldLineBuilder::longestWhole},
        {"LongestBuffered", ListScanner::longestBufferedLine},
        {"Piece", LineReader::pieceSize},
        {"Buffer", bufferSize},
    };
    const std::pair<const char*, Place> places[] = {
        {"AtStart", Place::Start}, {"AcrossBufferEnd", Place::AcrossTheBufferEnd}, {"AtEnd", Place::End}};
    std::vector<LongLineCase> all;
    for (const auto& [placeName, place] : places) {
        for (const auto& [limitName, limit] : limits) {
            all.push_back({std::string(limitName) + "Less1" + placeName, limit - 1, place});
            all.push_back({std::string(limitName) + placeName, limit, place});
            all.push_back({std::string(limitName) + "Plus1" + placeName, limit + 1, place});
        }
        all.push_back({std::string("FarAboveTheBuffer") + placeName, 3 * bufferSize + 1000, place});
    }
    return all;
}

class LongLine : public ::testing::TestWithParam<LongLineCase> {
protected:
    test::TemporaryDirectory dir{test::asCurrentDirectory};
};

// The list: a line before it, placed so that the search string can lie
// across the end of the reader's first buffer, the line, and a last line.
struct List {
    std::string before;
    std::string line;
};

List listFor(const LongLineCase& c) {
    std::string line = "LONG.ZIP  ";
    while (line.size() < c.length) line += static_cast<char>('a' + line.size() % 23);  // never spells the string
    std::size_t at = 10;
    std::size_t beforeLength = 7;
    if (c.place == Place::End) at = c.length - 6;
    if (c.place == Place::AcrossTheBufferEnd) {
        // Three bytes of the string before the buffer's end, three after.
        at = c.length < bufferSize ? c.length / 2 : bufferSize - 3 - 9;
        beforeLength = bufferSize - 3 - at - 2;
    }
    line.replace(at, 6, "nEEdlE");
    std::string before = "PAD.TXT";
    before.resize(beforeLength, '-');
    return {before, line};
}

// The page-full prompts of the viewer on the header and the line twice: a
// screenful's lines fill rows 1 to 23, a line that does not fit below the
// rows in use starts the next screenful, and one longer than a screenful
// goes on a screenful at a time.
int viewerPrompts(std::size_t length) {
    const std::size_t rows = (length + 79) / 80;
    if (rows <= 11) return 0;
    if (rows <= 22) return 1;
    return 2 * static_cast<int>((length + 1839) / 1840);
}

TEST_P(LongLine, IsOneLineWhenPagedSearchedTaggedViewedAndPrinted) {
    const List list = listFor(GetParam());
    const std::string& line = list.line;
    test::writeBytes("FILES.LST", list.before + "\r\n" + line + "\r\n" + "LAST.TXT  last\r\n");
    const std::int64_t after = static_cast<std::int64_t>(list.before.size() + line.size()) + 5;
    const test::StandInLp printer(test::StandInLp::Behaviour::Prints);

    test::ProgramRun program;
    // Found and tagged, tagged on the page, then viewed, printed, and the end.
    program.terminal.line("files.lst").line("B").line("needle").line("T").idle(3000).idle(3000);
    program.terminal.line("A").line("B").idle(3000).line("X").line("C");
    const int prompts = viewerPrompts(line.size());
    for (int prompt = 0; prompt <= prompts; ++prompt) program.terminal.line("");
    program.terminal.line("D").line("F");
    ASSERT_TRUE(program.run());

    const ScreenModel* hit = program.lastFrameShowing(hitQuestion);
    ASSERT_NE(hit, nullptr);
    // The found line and its position, unless the line takes more than a screen and scrolls them away.
    if (line.size() < 1500) {
        EXPECT_TRUE(test::showsText(*hit, hitHeading("NEEDLE", after, 1)));
    }

    const ScreenModel* page = program.lastFrameShowing(pageQuestion);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(test::rowFrom(*page, 2), "B " + line.substr(0, 78));
    EXPECT_EQ(test::rowFrom(*page, 3), "C LAST.TXT  last");

    EXPECT_NE(program.lastFrameShowing(tagFileEndLine), nullptr);
    if (prompts == 0) {
        EXPECT_EQ(program.lastFrameShowing(tagFileMoreLine), nullptr) << "three lines fit a screen";
    }
    EXPECT_TRUE(program.terminal.beeps().empty()) << "each key at the viewer ended one of its waits";

    const std::string tagged = header + line + "\r\n" + line + "\r\n";
    const std::string tagFile = test::readBytes("FILES.TAG");
    EXPECT_EQ(tagFile.size(), tagged.size());
    EXPECT_TRUE(tagFile == tagged) << "the tag file holds the line whole, twice";
    // Only ASCII: the printer gets the bytes as they are.
    const std::string printed = printer.received();
    EXPECT_EQ(printed.size(), tagged.size());
    EXPECT_TRUE(printed == tagged) << "the printer gets each line whole, each followed by one CR LF";
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongLine, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kelpin
