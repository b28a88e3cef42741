/*
 * Reads each sample twice, through two handles on one file, and takes readLine as the reference
 * for readLineInto.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/file_error.h"
#include "platform/text_file.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace kelpin {
namespace {

// readLineInto must give what readLine gives, whatever the string held before.
TEST(ReadLineInto, GivesTheLinesAndPositionsOfReadLineWhateverTheStringHeld) {
    // Ten bytes over the limit, so the third input has a line longer than maxLineLength.
    const std::string longLine(TextFile::maxLineLength + 10, 'x');
    const std::string inputs[] = {
        "Games\r\nZIPPER.EXE  Archiver\r\nZip tools\r\n",
        "a\nbb\r\n\r\nlast",
        "short\r\n" + longLine + "\r\nend\x1A",
    };
    for (const std::string& bytes : inputs) {
        test::TempDir dir;
        test::writeBytes("LIST.TXT", bytes);
        TextFile expected = openForReading("LIST.TXT");
        TextFile file = openForReading("LIST.TXT");
        // Declared outside the loop, so each later read finds the previous line in it: the empty
        // line of the second input must clear "bb".
        std::string line = "stale text, longer than most of the lines read into it";
        while (!expected.atEnd()) {
            const std::string wanted = expected.readLine();
            file.readLineInto(line);
            ASSERT_TRUE(line == wanted) << "line of " << wanted.size() << " bytes";
            ASSERT_EQ(file.position(), expected.position());
        }
        // Positions count from 1: the 12 bytes of the second input end at position 13.
        EXPECT_EQ(file.position(), static_cast<std::int64_t>(bytes.size()) + 1);
        EXPECT_THROW(file.readLineInto(line), FileError);
    }
}

}  // namespace
}  // namespace kelpin
