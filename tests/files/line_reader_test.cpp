#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "files/file_error.h"
#include "files/line_reader.h"
#include "files/text_file.h"
#include "support/case_name.h"
#include "support/file_bytes.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::PrintTo;
using test::writeBytes;

constexpr std::int64_t piece = LineReader::pieceSize;
constexpr std::int64_t buffer = LineReader::bufferSize;

std::string xs(std::int64_t count) { return std::string(static_cast<std::size_t>(count), 'x'); }

struct ReadCase {
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<std::int64_t> positionsAfter;  // position() after each line
};

// A case is made only by the test that runs it: some are megabytes, and each
// test process registers every case.
struct NamedReadCase {
    std::string name;
    std::function<ReadCase()> make;
};

// Filler lines, then a line whose CR lies crOffset bytes from `boundary`,
// where the reader's first buffer load or first map ends, then tail, which
// holds tailLines.
ReadCase acrossBoundary(std::int64_t boundary, std::int64_t crOffset, std::string tail,
                        std::vector<std::string> tailLines) {
    const std::string filler(998, 'a');
    ReadCase c;
    const auto crAt = boundary + crOffset;
    while (static_cast<std::int64_t>(c.bytes.size()) + 1000 <= crAt) {
        c.bytes += filler + "\r\n";
        c.lines.push_back(filler);
        c.positionsAfter.push_back(static_cast<std::int64_t>(c.bytes.size()) + 1);
    }
    const std::string last(static_cast<std::size_t>(crAt) - c.bytes.size(), 'b');
    c.bytes += last + "\r\n";
    c.lines.push_back(last);
    c.positionsAfter.push_back(static_cast<std::int64_t>(c.bytes.size()) + 1);
    std::int64_t position = static_cast<std::int64_t>(c.bytes.size()) + 1;
    c.bytes += tail;
    for (const std::string& line : tailLines) {
        c.lines.push_back(line);
        position += static_cast<std::int64_t>(line.size()) + 2;
        c.positionsAfter.push_back(position);
    }
    // A Ctrl-Z at the very end is consumed with the last line.
    if (!tail.empty() && tail.back() == '\x1A') ++c.positionsAfter.back();
    return c;
}

// One case a line.
// clang-format off
std::vector<NamedReadCase> readCases() {
    return {
        {"CrLf", [] { return ReadCase{"one\r\ntwo\r\n", {"one", "two"}, {6, 11}}; }},
        {"Lf", [] { return ReadCase{"one\ntwo\n", {"one", "two"}, {5, 9}}; }},
        {"Mixed", [] { return ReadCase{"a\r\nb\nc\r\n", {"a", "b", "c"}, {4, 6, 9}}; }},
        {"EmptyLines", [] { return ReadCase{"\r\n\n\r\n", {"", "", ""}, {3, 4, 6}}; }},
        {"NoFinalLineEnd", [] { return ReadCase{"a\r\nlast", {"a", "last"}, {4, 8}}; }},
        {"CtrlZAfterLineEnd", [] { return ReadCase{"a\r\nb\r\n\x1A", {"a", "b"}, {4, 8}}; }},
        {"CtrlZWithoutLineEnd", [] { return ReadCase{"a\r\nb\x1A", {"a", "b"}, {4, 6}}; }},
        {"CtrlZAlone", [] { return ReadCase{"\x1A", {""}, {2}}; }},
        {"CtrlZNotLast", [] { return ReadCase{"a\x1A\r\nb", {"a\x1A", "b"}, {5, 6}}; }},
        {"TwoCtrlZ", [] { return ReadCase{"a\r\n\x1A\x1A", {"a", "\x1A"}, {4, 6}}; }},
        {"LoneCrInside", [] { return ReadCase{"a\rb\r\n", {"a\rb"}, {6}}; }},
        {"LoneCrAtEnd", [] { return ReadCase{"a\r\nb\r", {"a", "b\r"}, {4, 6}}; }},
        {"CrCrLf", [] { return ReadCase{"a\r\r\n", {"a\r"}, {5}}; }},
        {"CrBeforeCtrlZ", [] { return ReadCase{"b\r\x1A", {"b\r"}, {4}}; }},
        {"EmptyFile", [] { return ReadCase{"", {}, {}}; }},
        {"LineOverBuffers", [] { return ReadCase{xs(3 * buffer + 17) + "\r\nnext\r\n", {xs(3 * buffer + 17), "next"},
                                                 {3 * buffer + 20, 3 * buffer + 26}}; }},
        {"ExactlyOnePieceCrLf", [] { return ReadCase{xs(piece) + "\r\nnext", {xs(piece), "next"},
                                                     {piece + 3, piece + 7}}; }},
        {"ExactlyOnePieceLf", [] { return ReadCase{xs(piece) + "\nz", {xs(piece), "z"}, {piece + 2, piece + 3}}; }},
        {"CrLfStraddlesPieceEnd", [] { return ReadCase{xs(piece - 1) + "\r\nz", {xs(piece - 1), "z"},
                                                       {piece + 2, piece + 3}}; }},
        {"LoneCrEndsPiece", [] { return ReadCase{xs(piece - 1) + "\ry\r\n", {xs(piece - 1) + "\ry"}, {piece + 4}}; }},
        {"OnePastPiece", [] { return ReadCase{xs(piece + 1) + "\r\n", {xs(piece + 1)}, {piece + 4}}; }},
        {"TwoPiecesExactly", [] { return ReadCase{xs(2 * piece) + "\r\n", {xs(2 * piece)}, {2 * piece + 3}}; }},
        {"PieceThenCtrlZ", [] { return ReadCase{xs(piece) + "\x1A", {xs(piece)}, {piece + 2}}; }},
        {"PieceThenLoneCr", [] { return ReadCase{xs(piece) + "\r", {xs(piece) + "\r"}, {piece + 2}}; }},
        {"LongWithoutLineEnd", [] { return ReadCase{xs(piece + 5), {xs(piece + 5)}, {piece + 6}}; }},
        {"BufferThenCtrlZ", [] { return ReadCase{xs(buffer) + "\r\n\x1A", {xs(buffer)}, {buffer + 4}}; }},
        {"CrLfStraddlesRefill", [] { return acrossBoundary(buffer, -1, "tail\r\n", {"tail"}); }},
        {"LineEndsAtRefill", [] { return acrossBoundary(buffer, -2, "tail\r\n", {"tail"}); }},
        {"CtrlZAfterRefill", [] { return acrossBoundary(buffer, -2, "\x1A", {}); }},
        {"CrLfStraddlesMapEnd", [] { return acrossBoundary(LineReader::mapWindow, -1, "tail\r\n", {"tail"}); }},
        {"LineEndsAtMapEnd", [] { return acrossBoundary(LineReader::mapWindow, -2, "tail\r\n", {"tail"}); }},
        {"CtrlZAfterMapEnd", [] { return acrossBoundary(LineReader::mapWindow, -2, "\x1A", {}); }},
        // The last byte in view, but not the file's: data, not the marker.
        {"CtrlZEndsRefillNotFile", [] { return acrossBoundary(buffer, -3, "\x1Amore\r\n", {"\x1Amore"}); }},
        {"CtrlZEndsMapNotFile", [] { return acrossBoundary(LineReader::mapWindow, -3, "\x1Amore\r\n", {"\x1Amore"}); }},
        {"CtrlZLineEndsMapNotFile", [] { return acrossBoundary(LineReader::mapWindow, -3, "\x1A\r\n", {"\x1A"}); }},
        {"CtrlZEndsSecondMapNotFile",
         [] { return acrossBoundary(2 * LineReader::mapWindow, -3, "\x1Az\r\n", {"\x1Az"}); }},
    };
}
// clang-format on

const char* wayName(ReadingWay way) { return way == ReadingWay::mapped ? "Mapped" : "Copied"; }

// Every case both ways: through a map of the file and through read(2).
class ReadLines : public ::testing::TestWithParam<std::tuple<NamedReadCase, ReadingWay>> {
protected:
    test::TemporaryDirectory dir_{test::asCurrentDirectory};
};

TEST_P(ReadLines, ReturnsEachLineAndCountsEveryByte) {
    const auto& [named, way] = GetParam();
    const ReadCase c = named.make();
    ASSERT_EQ(c.lines.size(), c.positionsAfter.size());
    writeBytes("LIST.TXT", c.bytes);
    const auto size = static_cast<std::int64_t>(c.bytes.size());

    TextFile file = openForReading("LIST.TXT", way);
    EXPECT_EQ(file.position(), 1);
    EXPECT_EQ(file.length(), size);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        ASSERT_FALSE(file.atEnd()) << "before line " << i;
        const std::int64_t start = file.position() - 1;
        const HeldLine line = file.readLine();
        // Compared without printing: some lines are megabytes long.
        EXPECT_EQ(line.length, static_cast<std::int64_t>(c.lines[i].size())) << "line " << i;
        EXPECT_EQ(line.start, start) << "line " << i;
        EXPECT_EQ(line.isWhole(), c.lines[i].size() <= HeldLineBuilder::longestWhole) << "line " << i;
        EXPECT_TRUE(line.text == shownText(c.lines[i])) << "line " << i;
        EXPECT_EQ(file.position(), c.positionsAfter[i]) << "after line " << i;
    }
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(file.position(), size + 1);
    EXPECT_EQ(file.length(), size);
    EXPECT_THROW(file.readLine(), FileError);
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(file.position(), size + 1);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReadLines,
                         ::testing::Combine(::testing::ValuesIn(readCases()),
                                            ::testing::Values(ReadingWay::mapped, ReadingWay::copied)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name + wayName(std::get<1>(info.param));
                         });

TEST(LineReader, RewindStartsAgainAtTheFirstByte) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    writeBytes("LIST.TXT", "a\r\nb\r\nc");
    TextFile file = openForReading("LIST.TXT");
    file.readLine();
    file.readLine();
    file.rewind();
    EXPECT_EQ(file.position(), 1);
    EXPECT_EQ(file.readLine().text, "a");
    EXPECT_EQ(file.readLine().text, "b");
    EXPECT_EQ(file.readLine().text, "c");
    EXPECT_TRUE(file.atEnd());
    file.rewind();
    EXPECT_FALSE(file.atEnd());
    EXPECT_EQ(file.readLine().text, "a");
}

TEST(LineReader, SeesLinesAppendedThroughASecondHandleOnceItIsClosed) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    writeBytes("LIST.TAG", "a\r\n");
    TextFile reader = openForReading("LIST.TAG");
    EXPECT_EQ(reader.readLine().text, "a");
    EXPECT_TRUE(reader.atEnd());

    TextFile appender = openForAppending("LIST.TAG");
    appender.writeLine("b");
    appender.close();

    EXPECT_EQ(reader.length(), 6);
    EXPECT_FALSE(reader.atEnd());
    EXPECT_EQ(reader.readLine().text, "b");
    EXPECT_EQ(reader.position(), 7);
    EXPECT_TRUE(reader.atEnd());
}

TEST(LineReader, RewindTakesTheSizeAfresh) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    writeBytes("LIST.TXT", "a\r\nb\r\n");
    TextFile reader = openForReading("LIST.TXT");
    EXPECT_EQ(reader.length(), 6);
    writeBytes("LIST.TXT", "a\r\nb\r\nc\r\n");
    reader.rewind();
    EXPECT_EQ(reader.length(), 9);
}

// Lines of "line\r\n" filling two buffers, so that the cut falls inside the
// first map and the first buffer load.
std::string linesOverTwoBuffers() {
    std::string bytes;
    for (std::size_t i = 0; i < 2 * LineReader::bufferSize / 6; ++i) bytes += "line\r\n";
    return bytes;
}

TEST(LineReader, AFileCopiedAndThenCutShortEndsWithoutHanging) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    const std::string bytes = linesOverTwoBuffers();
    writeBytes("LIST.TXT", bytes);
    TextFile reader = openForReading("LIST.TXT", ReadingWay::copied);
    EXPECT_EQ(reader.readLine().text, "line");
    ASSERT_EQ(::truncate("LIST.TXT", 0), 0);

    // What was copied before the cut still comes back; then the data ends.
    std::size_t read = 1;
    while (!reader.atEnd()) {
        reader.readLine();
        ASSERT_LT(++read, bytes.size() / 6) << "read more lines than the file held before the cut";
    }
    EXPECT_THROW(reader.readLine(), FileError);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.length(), 0);
}

// A file of /proc says its size is 0 whatever it holds: read to its end, its
// length is what was read, as a regular file's is.
TEST(LineReader, AProcFileReadToItsEndIsAsLongAsWhatWasRead) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    ASSERT_EQ(::symlink("/proc/self/status", "STATUS.LST"), 0);
    TextFile reader = openForReading("STATUS.LST");
    EXPECT_EQ(reader.length(), 0);
    std::int64_t bytes = 0;
    while (!reader.atEnd()) bytes += static_cast<std::int64_t>(reader.readLine().text.size()) + 1;
    EXPECT_GT(bytes, 0);
    EXPECT_EQ(reader.position(), bytes + 1);
    EXPECT_EQ(reader.length(), bytes);
}

// A map shows the file as it is: the lines left are read, the first line
// past the cut is refused, and no SIGBUS ends the program. Cut to nothing
// (every page of the map gone), inside a page of a longer map (the page's
// rest reads as zeros, the pages after it fault), and inside the one page
// of a short file (zeros to the map's end, and no fault at all).
TEST(LineReader, AFileMappedAndThenCutShortGivesWhatIsLeftThenThrows) {
    struct CutCase {
        std::size_t lines;
        int linesLeft;
    };
    const std::size_t manyLines = 2 * LineReader::bufferSize / 6;
    for (const CutCase c : {CutCase{manyLines, 0}, CutCase{manyLines, 4}, CutCase{500, 4}}) {
        test::TemporaryDirectory dir{test::asCurrentDirectory};
        std::string bytes;
        for (std::size_t i = 0; i < c.lines; ++i) bytes += "line\r\n";
        writeBytes("LIST.TXT", bytes);
        TextFile reader = openForReading("LIST.TXT", ReadingWay::mapped);
        EXPECT_EQ(reader.readLine().text, "line");
        ASSERT_EQ(::truncate("LIST.TXT", 6 * (c.linesLeft + 1)), 0);
        for (int line = 0; line < c.linesLeft; ++line) EXPECT_EQ(reader.readLine().text, "line") << line;
        EXPECT_THROW(reader.readLine(), FileError) << c.lines << " lines, " << c.linesLeft << " left";
        EXPECT_EQ(reader.length(), 6 * (c.linesLeft + 1));
    }
}

// A view looked through in bulk, as the search does, is confirmed whole.
TEST(LineReader, AViewOfAMapCutShortUnderItIsNotConfirmed) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    writeBytes("LIST.TXT", linesOverTwoBuffers());
    TextFile reader = openForReading("LIST.TXT", ReadingWay::mapped);
    ASSERT_TRUE(reader.readMore());
    const std::string_view view = reader.bufferedAhead();
    reader.confirmRead();
    ASSERT_EQ(::truncate("LIST.TXT", 4096 + 10), 0);
    // Zeros where the file has nothing, and no SIGBUS on the way.
    EXPECT_EQ(view.find_first_not_of('\0', 4096 + 10), std::string_view::npos);
    EXPECT_THROW(reader.confirmRead(), FileError);
    // Read afresh from the start, what is left counts again.
    reader.rewind();
    EXPECT_EQ(reader.readLine().text, "line");
    EXPECT_NO_THROW(reader.confirmRead());
}

TEST(LineReader, AFileRemovedWhileReadIsReadToItsEnd) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    writeBytes("LIST.TXT", "a\r\nb\r\n");
    TextFile reader = openForReading("LIST.TXT");
    std::filesystem::remove("LIST.TXT");
    EXPECT_EQ(reader.readLine().text, "a");
    EXPECT_EQ(reader.readLine().text, "b");
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.position(), 7);
}

}  // namespace
}  // namespace kelpin
