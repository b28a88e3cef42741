/*
 * Checks LineMatcher, which is handed the file along with each line, against CaseBlindMatcher,
 * which sees the line alone. One LineMatcher serves a whole file, so whatever it keeps from line
 * to line is tested too. The generated files put needles where looking at the bytes and looking at
 * the lines could differ: across line ends, around the end of the first buffer load and over the
 * longest line length.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "files/line_reader.h"
#include "files/text_file.h"
#include "screens/browse/case_blind_matcher.h"
#include "screens/browse/line_matcher.h"
#include "support/case_name.h"
#include "support/file_bytes.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::PrintTo;

struct FileCase {
    const char* name;
    std::string needle;
    std::string bytes;
};

// Lines of random lengths over a few letters, some holding the needle, with
// line ends of either kind.
std::string randomLines(unsigned seed, std::size_t bytes, const std::string& needle) {
    // A fixed seed gives the same file on each run, so a failing line number can be found again.
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < bytes) {
        std::string line;
        const std::size_t length = random() % 120;
        while (line.size() < length) line += "abz. "[random() % 5];
        // About one line in seven gets the needle; the + 1 lets it also stand at the very end of
        // the line.
        if (random() % 7 == 0) line.insert(random() % (line.size() + 1), needle);
        text += line + (random() % 3 == 0 ? "\n" : "\r\n");
    }
    return text;
}

// A needle split by a line end: the bytes run on, the lines do not.
std::string splitNeedles(const std::string& before, const std::string& after, int count) {
    std::string text;
    // With "z" and "z" this gives "line z", CR LF, "z more": the two letters are never in one
    // line.
    for (int i = 0; i < count; ++i) text += "line " + before + "\r\n" + after + " more\r\n";
    return text;
}

// Lines, the last but one ending in the needle, whose last byte lies `past`
// bytes after the end of the reader's first buffer load.
std::string needleNearTheBufferEnd(const std::string& needle, int past) {
    // Signed arithmetic, so that a `past` of -1 works. With 0 the needle's last byte is the last
    // of the buffer load, with 1 the first byte after it.
    const auto needleEnd = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(LineReader::bufferSize) + past);
    std::string text;
    while (text.size() + 200 < needleEnd) text += std::string(98, 'x') + "\r\n";
    // The loop stops with 101 to 200 bytes left before needleEnd, so the subtraction cannot fall
    // below zero for a short needle.
    return text + std::string(needleEnd - needle.size() - text.size(), 'y') + needle + "\r\nafter\r\n";
}

std::vector<FileCase> fileCases() {
    // Followed by "b", this puts the "a" of the needle "ab" at byte maxLineLength of the line and
    // the "b" just beyond it.
    const std::string piece(TextFile::maxLineLength, 'a');
    return {
        {"ManyBuffers", "zip", randomLines(1, 3 * LineReader::bufferSize, "ZiP")},
        {"LongNeedle", "zip.zap zip", randomLines(2, 2 * LineReader::bufferSize, "zip.ZAP zip")},
        {"OneByte", ".", randomLines(3, LineReader::bufferSize + 999, ".")},
        {"NeedleOfLineEndBytes", "a\r", splitNeedles("a", "b", 2000) + "a\ra\r\n"},
        {"NeedleAcrossLineFeed", "z\nz", splitNeedles("z", "z", 2000) + "z\nz"},
        {"NeedleAcrossCrLf", "q\r\nq", splitNeedles("q", "q", 2000)},
        {"NeedleWithTheEndMarker", "x\x1A", "a\r\nbx\x1A"},
        {"NeedleOverAPieceEnd", "ab", piece + "b\r\n" + piece + "ab\r\nab\r\n"},
        {"NeedleEndsBeforeTheBufferEnd", "zip", needleNearTheBufferEnd("zip", -1)},
        {"NeedleEndsAtTheBufferEnd", "zip", needleNearTheBufferEnd("zip", 0)},
        {"NeedleEndsOneByteAfter", "zip", needleNearTheBufferEnd("zip", 1)},
        {"NeedleEndsTwoBytesAfter", "zip", needleNearTheBufferEnd("zip", 2)},
        {"NoLineEndAtAll", "zz", std::string(3 * TextFile::maxLineLength, 'z')},
        {"Empty", "zip", ""},
    };
}

class LineMatcherOnFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(LineMatcherOnFiles, TellsWhatTestingEachLineAloneTells) {
    const FileCase& c = GetParam();
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    test::writeBytes("LIST.TXT", c.bytes);
    TextFile file = openForReading("LIST.TXT");
    LineMatcher lines(c.needle);
    const CaseBlindMatcher alone(c.needle);
    int holding = 0;
    for (int number = 1; !file.atEnd(); ++number) {
        // Must be taken before the read, which moves the position on; holds needs the line's
        // start.
        const std::int64_t start = file.position();
        const std::string_view line = file.readLineView();
        const bool expected = alone.occursIn(line);
        // Stops at the first difference, as later answers from the same matcher would tell little.
        ASSERT_EQ(lines.holds(file, start, line), expected) << "line " << number << " at byte " << start;
        holding += expected ? 1 : 0;
    }
    // Puts the number of matching lines in the test report, showing whether a case had matches.
    RecordProperty("holding", holding);
}

INSTANTIATE_TEST_SUITE_P(Files, LineMatcherOnFiles, ::testing::ValuesIn(fileCases()), test::caseName);

}  // namespace
}  // namespace kelpin
