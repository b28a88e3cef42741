#include <gtest/gtest.h>

#include <string>

#include "console/screen_model.h"
#include "files/held_line.h"

namespace kelpin {
namespace {

std::string lineOf(std::size_t length) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('!' + (i * 7 + i / 80) % 90);
    return line;
}

// The stand-in of a long line must leave the screen as the whole line does,
// from any cursor place, also with more text written after it.
TEST(ShownText, DrawsAsTheWholeLineFromAnyColumnAndWithTextAfterIt) {
    const std::size_t longest = HeldLineBuilder::longestWhole;
    for (std::size_t length : {longest - 1, longest, longest + 1, longest + 79, longest + 80, 100000ul, 100037ul}) {
        const std::string line = lineOf(length);
        const std::string shown = shownText(line);
        EXPECT_EQ(shown.size() == line.size(), length <= longest) << length;
        for (int row : {1, 5, 25}) {
            for (int column : {1, 2, 40, 79, 80}) {
                ScreenModel whole;
                ScreenModel standIn;
                for (ScreenModel* screen : {&whole, &standIn}) {
                    screen->moveTo(row, column);
                    screen->write(screen == &whole ? line : shown);
                    screen->write(std::string(35, ' '));
                }
                for (int r = 1; r <= screenRows; ++r) {
                    ASSERT_EQ(standIn.rowText(r), whole.rowText(r))
                        << "length " << length << " from " << row << "," << column << ", row " << r;
                }
                EXPECT_EQ(standIn.cursorRow(), whole.cursorRow());
                EXPECT_EQ(standIn.cursorColumn(), whole.cursorColumn());
                EXPECT_EQ(standIn.cursorWaitingAtRowEnd(), whole.cursorWaitingAtRowEnd());
            }
        }
    }
}

// Built from pieces of any size, a line is held as shownText holds it whole.
TEST(HeldLineBuilder, HoldsWhatShownTextGivesWhateverThePieces) {
    for (std::size_t length : {0ul, 79ul, 80ul, 81ul, 2239ul, 2240ul, 5000ul, 300001ul}) {
        const std::string line = lineOf(length);
        for (std::size_t pieceSize : {1ul, 7ul, 80ul, 2159ul, 4096ul, 1000000ul}) {
            if (pieceSize == 1 && length > 10000) continue;
            HeldLineBuilder builder;
            builder.start(42);
            for (std::size_t at = 0; at < length; at += pieceSize)
                builder.add(std::string_view(line).substr(at, pieceSize));
            const HeldLine held = builder.finish();
            EXPECT_EQ(held.start, 42);
            EXPECT_EQ(held.length, static_cast<std::int64_t>(length));
            ASSERT_TRUE(held.text == shownText(line)) << "length " << length << " in pieces of " << pieceSize;
            // The digest a copy is checked against covers every byte, the
            // ones no longer held too.
            if (!held.isWhole()) {
                LineDigest whole;
                whole.add(line);
                EXPECT_EQ(held.digest, whole.value()) << "length " << length << " in pieces of " << pieceSize;
                EXPECT_EQ(heldLineOf(line, 42).digest, whole.value());
            }
        }
    }
}

}  // namespace
}  // namespace kelpin
