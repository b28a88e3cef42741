// The list scanner against splitting the file line by line: the lines it
// finds, where it leaves the list, and the lines it passes over, for the
// line rules and for the places where its view of the file ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "files/held_line.h"
#include "files/line_reader.h"
#include "files/text_file.h"
#include "search/list_scanner.h"
#include "support/file_bytes.h"
#include "support/plain_line_scan.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::PlainLine;

// Short, so that the small lists too have lines that cover those before.
constexpr std::size_t covering = 40;

// A screen where a display covers those of lines up to `slack` longer.
struct Recorder final : PassedLines {
    explicit Recorder(std::size_t slack) : PassedLines(covering), slack(slack) {}
    void pass(const std::vector<PassedLine>& lines) override {
        passed.insert(passed.end(), lines.begin(), lines.end());
        passes.resize(passed.size(), passCount++);
    }
    std::size_t longestCoveredBy(std::size_t length) const override { return length + slack; }
    const std::size_t slack;
    std::vector<PassedLine> passed;
    // For each passed line, the pass it came in: the screen may be presented
    // after every pass.
    std::vector<int> passes;
    int passCount = 0;
};

std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The file is made only by the test that runs the case: some are megabytes,
// and each test process registers every case.
struct ScanCase {
    std::string name;
    std::function<std::string()> file;
    std::string needle;
    ReadingWay way = ReadingWay::mapped;
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

std::string filler(std::size_t length) {
    std::string text;
    while (text.size() < length) text += static_cast<char>('a' + text.size() % 23);  // never spells KELP
    return text;
}

// Short lines up to `end`, then `line` so that its bytes from `offset` on
// start at `end`.
std::string linesUpTo(std::size_t end, const std::string& line, std::size_t offset) {
    std::string file;
    const std::size_t before = end - offset;
    while (file.size() + 60 < before) file += "FILLER.ZIP " + filler(47) + "\r\n";
    file += filler(before - file.size() - 1) + "\n";
    return file + line + "\r\nLAST.ZIP\r\n";
}

// Lines of `length` characters past the second map window, with lines of
// `longer` characters at the ends of the matcher's slices and of the first
// window, and one in the middle of a window.
std::string linesWithLonger(std::size_t length, std::size_t longer) {
    const std::string line = "ABCDEFGH.ZIP" + filler(length - 12) + "\r\n";
    // LF alone: a CR would count in the run without an LF.
    const std::string longerLine = filler(longer) + "\n";
    std::vector<std::size_t> ends;
    for (std::size_t end = 64 * 1024; end <= LineReader::mapWindow; end += 64 * 1024) ends.push_back(end);
    ends.push_back(LineReader::mapWindow * 3 / 2);
    std::string file;
    for (const std::size_t end : ends) {
        while (file.size() + longerLine.size() + line.size() < end) file += line;
        file += longerLine;
    }
    while (file.size() < 2 * LineReader::mapWindow + 100) file += line;
    return file;
}

std::vector<ScanCase> cases() {
    const std::size_t longest = ListScanner::longestBufferedLine;
    const std::size_t mapWindow = LineReader::mapWindow;
    return {
        {"CrLfLines", [=] { return "ONE.ZIP a\r\nKELP.ZIP b\r\nTWO.ZIP c\r\nkelp.arj\r\n"; }, "kelp"},
        {"LfLines", [=] { return "ONE\nKELP\n\nTWO\nKeLp\n"; }, "kElP"},
        {"LoneCrIsData", [=] { return "ONE\rKELP\rTWO\nTHREE\r\rKELP\n"; }, "kelp"},
        {"NeedleEndsInTheCrOfCrLf", [=] { return "KELP\r\nKELP\rX\n"; }, "kelp\r"},
        {"NeedleStartsWithTheCrOfCrLf", [=] { return "A\r\nB\rKELP\n"; }, "\rkelp"},
        {"FinalCtrlZAfterALine", [=] { return "ONE\r\nKELP\r\n\x1A"; }, "kelp"},
        {"FinalCtrlZEndsTheLastLine", [=] { return "ONE\r\nKELP\x1A"; }, "kelp"},
        {"NeedleWithTheFinalCtrlZ", [=] { return "ONE\nKELP\x1A"; }, "kelp\x1A"},
        {"CtrlZInsideIsData", [=] { return "KELP\x1A\nX\x1A\nKELP\x1AX\x1A"; }, "kelp\x1A"},
        {"CtrlZAlone", [=] { return "\x1A"; }, "kelp"},
        {"NeedleWithLfIsInNoLine", [=] { return "KELP\nKELP\r\nKELP\n"; }, "kelp\nkelp"},
        {"LinesLongerThanCovering",
         [=] { return "A\n" + filler(39) + "\n" + filler(45) + "\nB\nKELP\n" + filler(80) + "\nC"; }, "kelp"},
        {"EachLineShorter", [=] { return "FIRST.ZIP\nABCDEF\nABCDE\nABCD\nABC\nKELP\nABCDE\nAB\nA"; }, "kelp"},
        {"NoLineEndAtAll", [=] { return "ONE KELP TWO"; }, "kelp"},
        {"LongLineWithTheNeedle", [=] { return "A\n" + filler(longest + 100) + "KELP\r\nB\n"; }, "kelp"},
        {"LongLineWithout", [=] { return "A\n" + filler(longest + 100) + "\r\nKELP\r\n"; }, "kelp"},
        {"LongLineEndsTheFile", [=] { return "A\n" + filler(longest) + "KELP" + filler(10) + "\x1A"; }, "kelp"},
        {"LongLineWithFinalCtrlZ", [=] { return "KELP\n" + filler(2 * longest) + "\n\x1A"; }, "kelp"},
        // Lines past the first map window, gone through in slices of 64 KiB
        // from their second view, at the window's end less the bytes kept (4
        // for this needle, 5 for the next): the needle across the end of its
        // first slice, and a CR LF whose CR is the last byte that slice looks
        // at.
        {"LongLineWithTheNeedleAcrossASlice",
         [=] { return "A\n" + filler(mapWindow + 65536 - 8) + "KELP" + filler(9) + "\nB\n"; }, "kelp"},
        {"LongLineWithItsCrLfAcrossASlice",
         [=] { return "A\n" + filler(mapWindow + 65536 - 7) + "KELP\r\nB\nKELP\rX\n"; }, "kelp\r"},
        {"NeedleAcrossTheMapWindow", [=] { return linesUpTo(mapWindow, "HIT.ZIP KELP", 10); }, "kelp"},
        {"CrLfAcrossTheMapWindow", [=] { return linesUpTo(mapWindow, "HIT.ZIP KELP", 12) + "KELP"; }, "kelp"},
        {"NeedleAcrossTheReadBuffer", [=] { return linesUpTo(LineReader::bufferSize, "HIT.ZIP KELP", 10); }, "kelp",
         ReadingWay::copied},
        {"CrLfAcrossTheReadBuffer", [=] { return linesUpTo(LineReader::bufferSize, "HIT.ZIP KELP", 13); }, "kelp",
         ReadingWay::copied},
        // Just under, at and over 30 characters longer than the lines after.
        {"ShortLinesWith41", [=] { return linesWithLonger(12, 41); }, "kelp"},
        {"ShortLinesWith42", [=] { return linesWithLonger(12, 42); }, "kelp"},
        {"ShortLinesWith43", [=] { return linesWithLonger(12, 43); }, "kelp"},
        {"ShortLinesWith43AndTheNeedle",
         [=] { return linesWithLonger(12, 43) + "KELP.ZIP\r\n" + linesWithLonger(12, 43); }, "kelp"},
        // One longer than the last line covers, its LF alone the end of its
        // run, in the part block after the last whole block before the last
        // line: only the cheap test's exact tail sees it.
        {"OneLongerThanCoveredInThePartBlock",
         [=] {
             std::string file;
             while (file.size() < 2 * 64 - 4) file += "SHORT.ZIP\r\n";
             file += std::string(2 * 64 + 8 - 2 - file.size(), 'P') + "\r\n";
             // The line after the stretch's last one settles it.
             return file + filler(41) + "\n" + filler(10) + "\r\nEND.ZIP\r\n";
         },
         "kelp"},
        {"LinesOf35With64", [=] { return linesWithLonger(35, 64); }, "kelp"},
        {"LinesOf35With65", [=] { return linesWithLonger(35, 65); }, "kelp"},
        {"LinesOf35With66", [=] { return linesWithLonger(35, 66); }, "kelp"},
    };
}

class ListScannerCase : public ::testing::TestWithParam<std::tuple<ScanCase, std::size_t>> {
protected:
    test::TemporaryDirectory dir;
};

TEST_P(ListScannerCase, FindsAndPassesWhatGoingLineByLineDoes) {
    const ScanCase& c = std::get<0>(GetParam());
    const std::string file = c.file();
    const std::size_t slack = std::get<1>(GetParam());
    const std::string path = dir.path() + "/FILES.LST";
    test::writeBytes(path, file);
    const std::vector<PlainLine> lines = test::plainLines(file);
    const std::string needle = upper(c.needle);

    TextFile list = openForReading(path, c.way);
    Recorder recorder(slack);
    ListScanner scanner(list, c.needle, recorder);
    std::size_t passedSeen = 0;
    // The lines between two found, and whether each was passed.
    std::vector<const PlainLine*> between;
    auto checkPassed = [&](std::int64_t upTo) {
        std::vector<const PlainLine*> passed;
        std::vector<int> passes;
        for (; passedSeen < recorder.passed.size(); ++passedSeen) {
            passes.push_back(recorder.passes[passedSeen]);
            const PassedLine& line = recorder.passed[passedSeen];
            ASSERT_LT(line.position, upTo);
            const auto it = std::find_if(between.begin(), between.end(),
                                         [&](const PlainLine* plain) { return plain->position == line.position; });
            ASSERT_NE(it, between.end()) << "a passed line ends where no line without the needle ends";
            ASSERT_TRUE(passed.empty() || passed.back()->position < line.position) << "passed out of order";
            EXPECT_EQ(line.text, shownText((*it)->text));
            passed.push_back(*it);
        }
        if (between.empty()) return;
        // The line right before a hit, or the last one, is always passed; any
        // other a later one covers, passed in the same pass as the first
        // passed line after it.
        ASSERT_FALSE(passed.empty());
        EXPECT_EQ(passed.back(), between.back());
        for (const PlainLine* line : between) {
            std::size_t later = 0;
            while (passed[later]->position < line->position) ++later;
            bool covered = false;
            for (const int pass = passes[later]; later < passed.size() && passes[later] == pass; ++later) {
                const std::size_t length = passed[later]->text.size();
                covered = covered || length + slack >= line->text.size() || length >= covering;
            }
            EXPECT_TRUE(covered) << "the line at " << line->start << " is neither passed nor covered";
        }
        between.clear();
    };
    for (const PlainLine& line : lines) {
        if (needle.find('\n') != std::string::npos || upper(line.text).find(needle) == std::string::npos) {
            between.push_back(&line);
            continue;
        }
        const std::optional<ListScanner::Found> found = scanner.next();
        ASSERT_TRUE(found.has_value()) << "the line at " << line.start << " holds the needle";
        EXPECT_EQ(found->line.start, line.start);
        EXPECT_EQ(found->line.length, static_cast<std::int64_t>(line.text.size()));
        EXPECT_EQ(found->line.text, shownText(line.text));
        EXPECT_EQ(found->position, line.position);
        EXPECT_EQ(list.position(), line.position);
        checkPassed(line.position);
    }
    EXPECT_FALSE(scanner.next().has_value());
    EXPECT_EQ(list.position(), static_cast<std::int64_t>(file.size()) + 1);
    checkPassed(static_cast<std::int64_t>(file.size()) + 2);
    list.close();
}

// Each list with displays that cover only lines as long as their own, and
// with displays that cover lines up to 30 longer.
INSTANTIATE_TEST_SUITE_P(Lists, ListScannerCase,
                         ::testing::Combine(::testing::ValuesIn(cases()), ::testing::Values(0, 30)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name + "Slack" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace kelpin
