/*
 * Reads the same file through two handles in step, one with readLine and one with readLineView,
 * and checks that text and position agree after each line. The inputs mix line ends, a missing
 * last line end, a final Ctrl-Z and lines that end right where the reader's buffer does. A second
 * test looks at bufferedAhead between reads: it must show what follows the position without
 * disturbing the view handed out before.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "files/file_error.h"
#include "files/line_reader.h"
#include "files/text_file.h"
#include "support/file_bytes.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

// readLineView must give what readLine gives, also where a line ends at the
// end of the reader's buffer and reading on moves the bytes.
TEST(ReadLineView, GivesTheLinesAndPositionsOfReadLine) {
    const std::string longLine(TextFile::maxLineLength + 10, 'x');
    std::string fillsTheBuffer;
    while (fillsTheBuffer.size() + 100 < LineReader::bufferSize) fillsTheBuffer += std::string(98, 'f') + "\r\n";
    // Puts the end of the g line's CR LF on the last byte of the buffer. With a buffer of 4096
    // bytes, say, the loop stops at 4000, 96 bytes remain, and 94 of them are g.
    const std::string lastBeforeRefill(LineReader::bufferSize - fillsTheBuffer.size() - 2, 'g');
    const std::string inputs[] = {
        "Games\r\nZIPPER.EXE  Archiver\r\nZip tools\r\n", "a\nbb\r\n\r\nlast",
        "short\r\n" + longLine + "\r\nend\x1A",           fillsTheBuffer + lastBeforeRefill + "\r\nnext\r\n",
        fillsTheBuffer + lastBeforeRefill + "\r\n\x1A",   fillsTheBuffer + lastBeforeRefill + "\r\nn",
    };
    for (const std::string& bytes : inputs) {
        test::TemporaryDirectory dir{test::asCurrentDirectory};
        test::writeBytes("LIST.TXT", bytes);
        TextFile expected = openForReading("LIST.TXT");
        TextFile file = openForReading("LIST.TXT");
        // Only expected is asked for the end, so file has to refill its buffer within
        // readLineView.
        while (!expected.atEnd()) {
            const std::string wanted = expected.readLine();
            const std::string_view line = file.readLineView();
            ASSERT_TRUE(line == wanted) << "line of " << wanted.size() << " bytes";
            ASSERT_EQ(file.position(), expected.position());
        }
        // Positions count from 1, and a final Ctrl-Z counts as read.
        EXPECT_EQ(file.position(), static_cast<std::int64_t>(bytes.size()) + 1);
        EXPECT_THROW(file.readLineView(), FileError);
    }
}

TEST(BufferedAhead, HoldsTheBytesReadPastThePositionAndLeavesTheLineInPlace) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    test::writeBytes("LIST.TXT", "one\r\ntwo\nthree\x1A");
    TextFile file = openForReading("LIST.TXT");
    EXPECT_EQ(file.bufferedAhead(), "");
    const std::string_view first = file.readLineView();
    EXPECT_EQ(file.bufferedAhead(), "two\nthree\x1A");
    EXPECT_EQ(first, "one");
    file.readLineView();
    const std::string_view last = file.readLineView();
    // The final Ctrl-Z went with the last line.
    EXPECT_EQ(file.bufferedAhead(), "");
    EXPECT_EQ(last, "three");
}

}  // namespace
}  // namespace kelpin
