// The search's matching against the plain rule it stands for: a line holds
// the search string when, with the ASCII letters of both in upper case, the
// string is a part of the line. The matcher compares a vector of places at a
// time and the scanner looks through the reader's whole buffer, so every
// offset in a vector at every vector width, every buffer end, long lines and
// matches that run over a line end must come out as a plain test of each line
// would; so must the line-end scan that picks the lines passed over that could
// still show.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <string.h>

#include "file_from_input.h"
#include "files/held_line.h"
#include "files/text_file.h"
#include "fuzz_check.h"
#include "search/case_blind_matcher.h"
#include "search/line_end_summary.h"
#include "search/line_lengths.h"
#include "search/list_scanner.h"
#include "support/plain_line_scan.h"

namespace {

using kelpin::fuzz::check;
using kelpin::test::plainLatestLongerThan;

// The ASCII letters in upper case: the rule itself, written here again so
// that the reference shares no code with what it checks, and left out of the
// fuzzer's coverage, whose branches it is not.
__attribute__((no_sanitize("coverage"))) std::string folded(std::string_view text) {
    std::string result(text);
    for (char& byte : result) {
        if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
    }
    return result;
}

struct Line {
    std::int64_t start;
    std::string text;
    std::int64_t position;  // after it
};

// The file's lines as the reader gives them, whole.
std::vector<Line> linesOf(const std::string& path) {
    kelpin::TextFile file = kelpin::openForReading(path);
    std::vector<Line> lines;
    while (!file.atEnd()) {
        Line line{file.position() - 1, {}, 0};
        for (;;) {
            const kelpin::LinePiece piece = file.readPiece();
            line.text += piece.text;
            if (piece.endsLine) break;
        }
        line.position = file.position();
        lines.push_back(std::move(line));
    }
    file.close();
    return lines;
}

// A short covering length, so that short inputs too have lines that cover
// the ones before them.
struct Recorder final : kelpin::PassedLines {
    Recorder() : PassedLines(100) {}
    void pass(const std::vector<kelpin::PassedLine>& lines) override {
        for (const kelpin::PassedLine& line : lines) passed.push_back(line);
    }
    std::vector<kelpin::PassedLine> passed;
};

// The matcher alone at every width, on stretches short enough to repeat and
// long enough for several steps: the file's front from every start within a
// step of the widest vectors, and its end, where the vectors run out. The
// scanner below runs the widest through the whole file.
void checkMatcher(std::string_view needle, std::string_view bytes, const std::string& foldedNeedle) {
    const std::size_t stretch = std::min<std::size_t>(bytes.size(), 1024);
    const std::string_view front = bytes.substr(0, stretch), back = bytes.substr(bytes.size() - stretch);
    const std::string foldedFront = folded(front), foldedBack = folded(back);
    // A byte at a time has no steps to get wrong, and costs a compare per
    // place.
    check(kelpin::CaseBlindMatcher(needle, kelpin::VectorWidth::plain).find(front) == foldedFront.find(foldedNeedle),
          "the matcher a byte at a time finds the first place a plain search finds");
    std::vector<kelpin::CaseBlindMatcher> vectorised;
    for (const kelpin::VectorWidth width : kelpin::usableVectorWidths()) {
        if (width != kelpin::VectorWidth::plain) vectorised.emplace_back(needle, width);
    }
    const std::size_t expectedAtTheEnd = foldedBack.find(foldedNeedle);
    for (const kelpin::CaseBlindMatcher& blind : vectorised) {
        check(blind.find(back) == expectedAtTheEnd,
              "the case-blind matcher finds the first place a plain search finds, at every width");
    }
    for (std::size_t offset = 0; offset < 128 && offset < stretch; ++offset) {
        const std::string_view text = front.substr(offset);
        const std::size_t found = std::string_view(foldedFront).substr(offset).find(foldedNeedle);
        for (const kelpin::CaseBlindMatcher& blind : vectorised) {
            check(blind.find(text) == found, "the matcher finds the same wherever the text starts");
        }
    }
}

// The line-end scan goes back a block or four at a time, or 64 entries of
// the matcher's summary: every region end, both sides of the 64-byte blocks
// and every length limit around them and around the longest run that four
// blocks are tested for at once, at every width, and from the summary the
// matcher takes at that width where it finds nothing (and so takes it all),
// for a shortest length that tells some of the limits and not others.
void checkLineLengths(std::string_view bytes, std::string_view needle, std::size_t limitSeed) {
    // memrchr, not rfind, which would be instrumented byte by byte.
    const void* lastLineFeed = ::memrchr(bytes.data(), '\n', bytes.size());
    if (lastLineFeed == nullptr) return;
    const std::string_view region = bytes.substr(0, static_cast<const char*>(lastLineFeed) - bytes.data() + 1);
    const std::vector<kelpin::VectorWidth> widths = kelpin::usableVectorWidths();
    const std::size_t shortest = 1 + limitSeed % 40;
    std::vector<kelpin::LineEndSummary> summaries(widths.size());
    std::vector<kelpin::SummarizedBlocks> summarized(widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i) {
        summaries[i].start(region.size(), shortest);
        if (kelpin::CaseBlindMatcher(needle, widths[i]).find(region, summaries[i], region.size()) ==
            std::string_view::npos) {
            summarized[i] = {summaries[i].entries(), summaries[i].shortestTold()};
        }
    }
    for (std::size_t length :
         {std::size_t{0}, limitSeed % 70, std::size_t{33}, std::size_t{64}, limitSeed % 300, shortest - 1, shortest}) {
        const std::size_t expected = plainLatestLongerThan(region, length);
        for (std::size_t i = 0; i < widths.size(); ++i) {
            check(kelpin::latestLineLongerThan(region, length, widths[i]) == expected,
                  "the line-end scan finds the latest line longer than a length, as going line by line does");
            check(kelpin::latestLineLongerThan(region, length, widths[i], summarized[i]) == expected,
                  "the line-end scan finds the same from the matcher's summary");
        }
    }
}

// The list is mapped whole up to a map window of 2 MiB, so a longer file
// would reach no other view end, only cost time: a candidate at every byte
// of a run is checked through the matcher at every width. This holds a few
// lines long enough to be passed in stretches, and the file's end.
constexpr std::size_t maxListSize = 3 * kelpin::ListScanner::longestBufferedLine;

}  // namespace

// The input: a byte whose value modulo 80 gives the search string's length
// less one, the string, and the rest is the file, as the line reader's
// target makes it, up to maxListSize.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t needleLength = std::min<std::size_t>(data[0] % 80 + 1, size - 1);
    const std::string needle(reinterpret_cast<const char*>(data + 1), needleLength);
    const std::string bytes =
        kelpin::fuzz::fileFromInput(data + 1 + needleLength, size - 1 - needleLength, maxListSize);

    const std::string foldedNeedle = folded(needle);
    checkMatcher(needle, bytes, foldedNeedle);
    checkLineLengths(bytes, needle, data[0]);

    const std::string& path = kelpin::fuzz::writeFuzzFile(bytes);
    const std::vector<Line> lines = linesOf(path);
    std::map<std::int64_t, const Line*> byPosition;
    for (const Line& line : lines) byPosition[line.position] = &line;

    kelpin::TextFile file = kelpin::openForReading(path);
    Recorder recorder;
    kelpin::ListScanner scanner(file, needle, recorder);
    std::size_t passedSeen = 0;
    std::int64_t lastPosition = 0;
    for (const Line& line : lines) {
        if (folded(line.text).find(foldedNeedle) == std::string::npos) continue;
        const std::optional<kelpin::ListScanner::Found> found = scanner.next();
        check(found.has_value(), "the scanner finds every line that holds the string");
        check(found->line.start == line.start && found->line.length == static_cast<std::int64_t>(line.text.size()),
              "the scanner finds the lines that hold the string, in order");
        check(found->position == line.position && file.position() == line.position,
              "a line found leaves the list after it");
        check(found->line.text == kelpin::shownText(line.text), "a line found is held as the reader holds it");
        // The lines passed since the last one found lie between the two, and
        // the last of them is the line right before this one, if any.
        for (; passedSeen < recorder.passed.size(); ++passedSeen) {
            const kelpin::PassedLine& passed = recorder.passed[passedSeen];
            const auto it = byPosition.find(passed.position);
            check(it != byPosition.end(), "a line passed ends where a line ends");
            check(passed.position > lastPosition && passed.position < line.position,
                  "lines are passed in order, between the lines found");
            check(passed.text == kelpin::shownText(it->second->text), "a line passed is shown as it is held");
            check(folded(it->second->text).find(foldedNeedle) == std::string::npos,
                  "no line that holds the string is passed");
            lastPosition = passed.position;
        }
        lastPosition = line.position;
    }
    check(!scanner.next().has_value(), "nothing more is found after the last line that holds the string");
    check(file.position() == static_cast<std::int64_t>(bytes.size()) + 1, "the scanner reads the list to its end");
    for (; passedSeen < recorder.passed.size(); ++passedSeen) {
        check(recorder.passed[passedSeen].position > lastPosition, "lines are passed in order");
        lastPosition = recorder.passed[passedSeen].position;
    }
    // The last line, unless it holds the string, is the last one passed.
    if (!lines.empty() && folded(lines.back().text).find(foldedNeedle) == std::string::npos) {
        check(lastPosition == lines.back().position, "the last line is passed, so the screen ends showing it");
    }
    file.close();
    return 0;
}
