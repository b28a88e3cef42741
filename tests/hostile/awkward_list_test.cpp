// File lists that are regular files but not what a list should be: binary
// bytes, a list removed or cut short while the program reads it, and a huge
// file without a single line end. Each works as a list does.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "console/console.h"
#include "console/scripted_terminal.h"
#include "files/line_reader.h"
#include "files/text_file.h"
#include "screens/browse/page_viewer.h"
#include "screens/browse/search.h"
#include "screens/closing_screen.h"
#include "screens/main_menu.h"
#include "screens/not_found.h"
#include "state/text.h"
#include "support/case_name.h"
#include "support/child_run.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/sanitizers.h"
#include "support/tag_file_header.h"
#include "support/temporary_directory.h"
#include "support/waiting_terminal.h"

namespace kelpin {
namespace {

using test::PrintTo;
using test::readBytes;
using test::rowFrom;
using test::writeBytes;

const std::string header = test::tagFileHeader("FILES.LST");

// Does something to the files once, at the first wait whose screen shows a
// text: between two reads of the list.
using RunWithAction = test::ProgramRunOn<test::WaitingTerminal>;

// Lines of 2000 bytes: 300 of them are more than the reader holds at once, so
// later pages come from the file after the change, not from the buffer.
std::string longListLine(int number) {
    std::string line = "FILE" +
                       std::string(number < 10    ? "00"
                                   : number < 100 ? "0"
                                                  : "") +
                       std::to_string(number) + ".ZIP  ";
    line.resize(2000, static_cast<char>('a' + number % 26));
    return line;
}

std::string longList(int lines) {
    std::string list;
    for (int number = 1; number <= lines; ++number) list += longListLine(number) + "\r\n";
    return list;
}

const ScreenModel& lastFrame(const ScriptedTerminal& terminal) { return terminal.frames().back().screen; }

TEST(AwkwardList, BinaryBytesAreShownAndTaggedAsTheyAre) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    const std::string first = std::string("NUL\0.ZIP  \0\0 zero bytes \x01\x02\xff", 27);
    const std::string second = std::string("\0\0\0\0", 4);
    writeBytes("FILES.LST", first + "\r\n" + second + "\r\n");
    test::ProgramRun program;
    // Both lines tagged on the page, then the first found and tagged again.
    program.terminal.line("files.lst").line("A").line("A").idle(3000).line("B").idle(3000).line("X");
    program.terminal.line("B").line("nul").line("T").idle(3000).idle(3000).line("F");
    ASSERT_TRUE(program.run());
    const ScreenModel* page = program.lastFrameShowing(pageQuestion);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rowText(1).substr(0, 2 + first.size()), "A " + first);
    EXPECT_EQ(page->rowText(2).substr(0, 2 + second.size()), "B " + second);
    const ScreenModel* hit = program.lastFrameShowing(hitQuestion);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->rowText(5).substr(0, first.size()), first);
    EXPECT_TRUE(test::showsText(lastFrame(program.terminal), closingThanks));
    EXPECT_EQ(readBytes("FILES.TAG"), header + first + "\r\n" + second + "\r\n" + first + "\r\n");
}

TEST(AwkwardList, RemovedWhileOpenItIsStillReadToItsEnd) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    writeBytes("FILES.LST", longList(300));
    RunWithAction program;
    program.terminal.whenShown(std::string(pageQuestion), [] { ::unlink("FILES.LST"); });
    // Page 1, page 2 and a tag on it, then every page to the end of the list.
    program.terminal.line("files.lst").line("A").line("Y").line("C").idle(3000);
    for (int page = 3; page <= 16; ++page) program.terminal.line("Y");
    ASSERT_TRUE(program.run());
    const ScreenModel* last = program.lastFrameShowing(pageQuestion);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->rowText(20), "T " + longListLine(300).substr(0, 78));
    EXPECT_TRUE(test::showsText(lastFrame(program.terminal), closingThanks));
    EXPECT_EQ(readBytes("FILES.TAG"), header + longListLine(23) + "\r\n");
}

// The list is read through a map, which shows the file as it is now: the
// page after the cut finds nothing where its lines were, which goes to the
// not-found screen. Opened again, the list shows what is left.
TEST(AwkwardList, CutShortWhileOpenThePagePastTheCutIsNotFoundAndTheNextViewingShowsWhatIsLeft) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    writeBytes("FILES.LST", longList(300));
    RunWithAction program;
    const off_t fiveLines = 5 * 2002;
    program.terminal.whenShown(std::string(pageQuestion), [&] { ASSERT_EQ(::truncate("FILES.LST", fiveLines), 0); });
    program.terminal.line("files.lst").line("A").line("Y").idle(1000).line("C").line("files.lst").line("A");
    ASSERT_FALSE(program.run());

    EXPECT_NE(program.lastFrameShowing(notFoundLine), nullptr);
    EXPECT_EQ(program.lastFrameShowing(longListLine(21).substr(0, 11)), nullptr);
    const ScreenModel* menu = program.lastFrameShowing(mainMenuTitle);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(rowFrom(*menu, 3), centred(listStatusLine("FILES.LST", 10)));
    const ScreenModel& page = lastFrame(program.terminal);
    for (int row = 1; row <= 5; ++row) {
        const std::string label(1, static_cast<char>('A' + row - 1));
        EXPECT_EQ(page.rowText(row).substr(0, 13), label + " " + longListLine(row).substr(0, 11));
    }
    EXPECT_EQ(rowFrom(page, 6), pageChoicesLine);
}

// The long list with the search string on the first and the `second` line
// only, short lines, so that the hit shows on row 5 without scrolling the
// screen.
std::string listWithTwoNeedles(int lines = 300, int second = 200) {
    std::string list;
    for (int number = 1; number <= lines; ++number) {
        list += (number == 1        ? "NEEDLE1.ZIP  the first"
                 : number == second ? "NEEDLE2.ZIP  the second"
                                    : longListLine(number)) +
                "\r\n";
    }
    return list;
}

TEST(AwkwardList, RemovedDuringASearchTheSearchGoesOnToTheEnd) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    writeBytes("FILES.LST", listWithTwoNeedles());
    RunWithAction program;
    program.terminal.whenShown(std::string(hitQuestion), [] { ::unlink("FILES.LST"); });
    program.terminal.line("files.lst").line("B").line("needle").line("S").line("S").idle(3000).line("F");
    ASSERT_TRUE(program.run());
    const ScreenModel* hit = program.lastFrameShowing(hitQuestion);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->rowText(5).starts_with("NEEDLE2.ZIP  the second")) << hit->rowText(5);
    EXPECT_NE(program.lastFrameShowing(searchEndLine), nullptr);
}

// What the reader had read before the cut is searched; reading on past the
// cut is a read past the end, which goes to the not-found screen.
TEST(AwkwardList, CutShortDuringASearchTheReadPastTheCutGoesToTheNotFoundScreen) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    // Twice the reader's buffer in lines of 2,000 bytes, the second hit in
    // the last line: the first hit is read long before the cut.
    const int lines = static_cast<int>(2 * LineReader::bufferSize / 2000);
    const std::string list = listWithTwoNeedles(lines, lines);
    writeBytes("FILES.LST", list);
    const auto fiveLines = static_cast<off_t>(list.find("FILE006.ZIP"));
    RunWithAction program;
    program.terminal.whenShown(std::string(hitQuestion), [&] { ASSERT_EQ(::truncate("FILES.LST", fiveLines), 0); });
    program.terminal.line("files.lst").line("B").line("needle").line("S").idle(1000).line("X");
    ASSERT_TRUE(program.run());
    const ScreenModel* hit = program.lastFrameShowing(hitQuestion);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->rowText(5).starts_with("NEEDLE1.ZIP  the first")) << hit->rowText(5);
    EXPECT_NE(program.lastFrameShowing(notFoundLine), nullptr);
    EXPECT_TRUE(test::showsText(lastFrame(program.terminal), closingThanks));
}

// A value of /proc/self/status in KiB, such as VmRSS or VmHWM.
long statusKib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// The sanitizers' quarantine keeps up to 256 MiB of freed memory, so there
// the bound is looser; a reader that kept the file would still pass it.
constexpr long growthBoundKib = (test::addressSanitizer ? 400 : 64) * 1024;

constexpr off_t gibibyte = off_t{1} << 30;
// The list's size. Under the sanitizers half a gibibyte, where searching a
// whole one took over a minute: still hundreds of times every buffer, map
// window and sync stride of the reader and the tag file, and above the
// memory bound there, so a reader that kept the file would still fail.
constexpr off_t listSize = test::addressSanitizer ? gibibyte / 2 : gibibyte;

// How a case reads the whole list, and what shows that it did.
struct GibibyteCase {
    const char* name;
    void (*script)(ScriptedTerminal& terminal);
    std::string_view frameShowing;  // the last frame showing this
    int row;                        // has this row, unless 0
    std::string rowText;
    std::int64_t taggedBytesAfterHeader;  // the whole list and its CR LF, or none
};

const GibibyteCase gibibyteCases[] = {
    // One line, its first 78 bytes on the page, tagged whole; Y then ends
    // the run, and the page's row 10 is blank.
    {"Paged", [](ScriptedTerminal& terminal) { terminal.line("A").line("A").idle(3000).line("Y"); }, pageQuestion, 10,
     std::string(80, ' '), listSize + 2},
    // The line does not hold the string, and the search comes to the end.
    {"Searched", [](ScriptedTerminal& terminal) { terminal.line("B").line("x").idle(3000).line("F"); }, searchEndLine,
     0, "", 0},
};

class Gibibyte : public ::testing::TestWithParam<GibibyteCase> {
protected:
    test::TemporaryDirectory dir{test::asCurrentDirectory};
};

// A sparse file of a gibibyte (half of one under the sanitizers) of NUL
// bytes without a line end, read to its end: it is one line, and the
// process's peak memory does not grow with the file, also while the line is
// tagged whole.
TEST_P(Gibibyte, WithoutLineEndsIsReadInPiecesInBoundedMemory) {
    const GibibyteCase& testCase = GetParam();
    {
        const int fd = ::open("FILES.LST", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, listSize), 0);
        ::close(fd);
    }
    const auto outcome = test::runInChild(
        [&] {
            test::ProgramRun program;
            program.terminal.line("files.lst");
            testCase.script(program.terminal);
            std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
            const long before = statusKib("VmRSS");
            const bool ended = program.run();
            const long growth = statusKib("VmHWM") - before;
            const ScreenModel* frame = program.lastFrameShowing(testCase.frameShowing);
            const std::string row = frame == nullptr   ? "no such frame"
                                    : testCase.row > 0 ? frame->rowText(testCase.row)
                                                       : "";
            return std::string(ended ? "ended" : "still waiting") + "|" + row + "|" + std::to_string(growth);
        },
        test::RunAs::ThisUser, 240);
    ASSERT_TRUE(outcome.finished) << outcome.ending;
    const auto bar = outcome.output.find('|');
    const auto secondBar = outcome.output.find('|', bar + 1);
    ASSERT_NE(secondBar, std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.substr(0, bar), "ended");
    std::string expectedRow = testCase.rowText;
    if (testCase.row > 0) expectedRow.resize(screenColumns, ' ');
    EXPECT_EQ(outcome.output.substr(bar + 1, secondBar - bar - 1), expectedRow);
    const long growthKib = std::stol(outcome.output.substr(secondBar + 1));
    RecordProperty("peakGrowthKib", std::to_string(growthKib));
    EXPECT_LT(growthKib, growthBoundKib) << "peak memory grew by " << growthKib << " KiB";
    // The tag file is checked in pieces: it may hold the whole list.
    std::ifstream tagged("FILES.TAG", std::ios::binary);
    std::string piece(header.size(), '\0');
    tagged.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    EXPECT_EQ(piece, header);
    std::int64_t after = 0;
    bool onlyTheLine = true;
    piece.resize(1 << 20);
    while (tagged.read(piece.data(), static_cast<std::streamsize>(piece.size())) || tagged.gcount() > 0) {
        for (std::streamsize i = 0; i < tagged.gcount(); ++i, ++after) {
            const char wanted = after < listSize ? '\0' : after == listSize ? '\r' : '\n';
            onlyTheLine = onlyTheLine && piece[static_cast<std::size_t>(i)] == wanted;
        }
    }
    EXPECT_EQ(after, testCase.taggedBytesAfterHeader);
    EXPECT_TRUE(onlyTheLine);
}

INSTANTIATE_TEST_SUITE_P(Reads, Gibibyte, ::testing::ValuesIn(gibibyteCases), test::caseName);

}  // namespace
}  // namespace kelpin
