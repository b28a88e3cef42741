/*
 * Checks the reads that work piecewise or straight on the buffer: readPiece, bufferedAhead with
 * skip and readMore, and copyBytes. Pieces are compared with the file's raw bytes and their total
 * with the length readLine reports, while position must move exactly as far as the bytes consumed.
 * That position is one-based, one more than the offset of the next byte. copyBytes takes a
 * zero-based offset of its own and does not depend on how far the handle has read.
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

// The pieces of each line must add up to the line's bytes, the last one
// ending it, also where a line ends at the end of the reader's buffer and
// reading on moves the bytes.
TEST(ReadPiece, GivesEachLineInPiecesThatAddUpToIt) {
    // Longer than two buffers, so the line can never be held in the buffer whole and must arrive
    // in several pieces.
    const std::string longLine(2 * LineReader::bufferSize + 10, 'x');
    std::string fillsTheBuffer;
    while (fillsTheBuffer.size() + 100 < LineReader::bufferSize) fillsTheBuffer += std::string(98, 'f') + "\r\n";
    const std::string lastBeforeRefill(LineReader::bufferSize - fillsTheBuffer.size() - 2, 'g');
    // The last two inputs end without a line feed; after a closing CR the reader must look further
    // to learn that no LF follows.
    const std::string inputs[] = {
        "Games\r\nZIPPER.EXE  Archiver\r\nZip tools\r\n",
        "a\nbb\r\n\r\nlast",
        "short\r\n" + longLine + "\r\nend\x1A",
        fillsTheBuffer + lastBeforeRefill + "\r\nnext\r\n",
        fillsTheBuffer + lastBeforeRefill + "\r\n\x1A",
        fillsTheBuffer + lastBeforeRefill + "\r\nn",
        longLine + "\r",
        longLine,
    };
    for (const std::string& bytes : inputs) {
        test::TemporaryDirectory dir{test::asCurrentDirectory};
        test::writeBytes("LIST.TXT", bytes);
        TextFile expected = openForReading("LIST.TXT");
        TextFile file = openForReading("LIST.TXT");
        while (!expected.atEnd()) {
            const HeldLine wanted = expected.readLine();
            // Where the line begins in bytes: position 1 is offset 0.
            const auto start = static_cast<std::size_t>(file.position() - 1);
            std::size_t length = 0;
            for (;;) {
                const LinePiece piece = file.readPiece();
                ASSERT_LE(piece.text.size(), LineReader::pieceSize + 1);
                ASSERT_TRUE(piece.text == std::string_view(bytes).substr(start + length, piece.text.size()));
                length += piece.text.size();
                if (piece.endsLine) break;
            }
            // A wrong endsLine would still let the pieces match the raw bytes above; the total
            // shows it.
            ASSERT_EQ(static_cast<std::int64_t>(length), wanted.length);
            ASSERT_EQ(file.position(), expected.position());
        }
        EXPECT_EQ(file.position(), static_cast<std::int64_t>(bytes.size()) + 1);
        EXPECT_THROW(file.readPiece(), FileError);
    }
}

TEST(BufferedAhead, HoldsTheBytesReadPastThePositionAndLeavesThePieceInPlace) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    test::writeBytes("LIST.TXT", "one\r\ntwo\nthree\x1A");
    TextFile file = openForReading("LIST.TXT");
    // Nothing is buffered until the first read, and bufferedAhead does not start one.
    EXPECT_EQ(file.bufferedAhead(), "");
    const LinePiece first = file.readPiece();
    EXPECT_EQ(file.bufferedAhead(), "two\nthree\x1A");
    EXPECT_EQ(first.text, "one");
    EXPECT_TRUE(first.endsLine);
    file.readPiece();
    const LinePiece last = file.readPiece();
    // The final Ctrl-Z went with the last line.
    EXPECT_EQ(file.bufferedAhead(), "");
    EXPECT_EQ(last.text, "three");
}

// What the search does with the buffer: looks at it, consumes some, and
// reads more after what is left.
TEST(BufferedAhead, SkipAndReadMoreKeepThePositionExact) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    std::string bytes;
    for (int i = 0; bytes.size() < 3 * LineReader::bufferSize; ++i) bytes += "line " + std::to_string(i) + "\n";
    test::writeBytes("LIST.TXT", bytes);
    TextFile file = openForReading("LIST.TXT");
    std::size_t at = 0;
    while (file.readMore()) {
        const std::string_view ahead = file.bufferedAhead();
        ASSERT_TRUE(ahead == std::string_view(bytes).substr(at, ahead.size()));
        // Leaves a part behind, as the search leaves a line it has not seen end.
        const std::size_t skipped = ahead.size() - std::min<std::size_t>(ahead.size(), 1000);
        // With 5000 bytes ahead 4000 are skipped and 1000 stay; with 700 ahead none are skipped.
        // The next readMore must put its bytes after those left over.
        file.skip(skipped);
        at += skipped;
        ASSERT_EQ(file.position(), static_cast<std::int64_t>(at) + 1);
    }
    // Takes the remainder, at most 1000 bytes, that the loop left.
    file.skip(file.bufferedAhead().size());
    EXPECT_EQ(file.position(), static_cast<std::int64_t>(bytes.size()) + 1);
    EXPECT_TRUE(file.atEnd());
}

TEST(CopyBytes, GivesTheFilesBytesFromAnOffsetWhateverHasBeenRead) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    std::string bytes;
    // The bytes repeat after 251, a prime, so a piece copied from an offset wrong by a power of
    // two would not match.
    for (int i = 0; bytes.size() < 300 * 1024; ++i) bytes += static_cast<char>(i * 7 % 251);
    test::writeBytes("LIST.TXT", bytes);
    TextFile file = openForReading("LIST.TXT");
    file.readPiece();
    std::string copied;
    file.copyBytes(5, static_cast<std::int64_t>(bytes.size()) - 5, [&](std::string_view piece) { copied += piece; });
    EXPECT_TRUE(copied == bytes.substr(5));
    // Starting at 10, the full size runs 10 bytes past the end.
    EXPECT_THROW(file.copyBytes(10, static_cast<std::int64_t>(bytes.size()), [](std::string_view) {}), FileError);
}

}  // namespace
}  // namespace kelpin
