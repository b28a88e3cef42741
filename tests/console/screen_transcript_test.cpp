/*
 * Checks how the cells of a ScreenModel become text for a terminal, with colour sequences in
 * between. The fixture draws one screen with colour changes, an empty row and control bytes, and
 * its tests render that screen with different glyph encodings and colour counts, comparing either
 * the exact bytes or the text without colours. Two tests outside the fixture cover the 256 byte
 * values and a blank screen.
 */
#include "console/screen_transcript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <optional>
#include <regex>
#include <string>

namespace kelpin {
namespace {

const GlyphEncoding utf8Glyphs = GlyphEncoding::utf8();
// A terminal outside a UTF-8 locale that has no line-drawing set.
const GlyphEncoding asciiOnly{[](char32_t) { return std::optional<unsigned char>(); }, {}};

// Takes out only sequences that end in m, so any other escape sequence that leaks through stays in
// the text and fails the comparison.
std::string withoutSgr(const std::string& text) { return std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), ""); }

class ScreenTranscriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen.setColour(12, 0);
        screen.moveTo(1, 1);
        screen.write("Red");
        screen.setColour(9, 0);
        screen.write(" blue   ");
        screen.moveTo(3, 1);
        screen.setColour(15, 0);
        // The length is given because the text holds a zero byte, at which a plain literal would
        // end; 16 counts each escape as one byte.
        screen.write(std::string("<\x1b[2J\x1b]0;T\x07\x9b\x00\xb3\xdb>", 16));
    }
    ScreenModel screen;
};

TEST_F(ScreenTranscriptTest, RowsUpToTheLastShownOneWithoutTrailingBlanks) {
    EXPECT_EQ(withoutSgr(screenTranscript(screen, utf8Glyphs, 256)),
              "Red blue\n"
              "\n"
              "<\u2190[2J\u2190]0;T\u2022\u00A2 \u2502\u2588>\n");
}

TEST_F(ScreenTranscriptTest, ColoursChangeWhereTheCellsDoAndEveryRowEndsReset) {
    const std::string bright = "\x1b[0;91;40mRed\x1b[0;94;40m blue\x1b[0m\n\x1b[0m\n\x1b[0;97;40m<";
    EXPECT_EQ(screenTranscript(screen, utf8Glyphs, 256).substr(0, bright.size()), bright);
    const std::string bold = "\x1b[0;1;31;40mRed\x1b[0;1;34;40m blue\x1b[0m\n";
    EXPECT_EQ(screenTranscript(screen, utf8Glyphs, 8).substr(0, bold.size()), bold);
    const std::string text = screenTranscript(screen, utf8Glyphs, 256);
    EXPECT_EQ(text.substr(text.size() - 6), ">\x1b[0m\n");
}

TEST_F(ScreenTranscriptTest, WithoutUnicodeTheGlyphsBeyondAsciiAreLookAlikesOrStandIns) {
    EXPECT_EQ(withoutSgr(screenTranscript(screen, asciiOnly, 256)), "Red blue\n\n<<[2J<]0;T?? |#>\n");
}

// The line-drawing set is left before each row's end, so the line ends and
// what follows the transcript are drawn in the usual set.
TEST_F(ScreenTranscriptTest, LineAndBlockGlyphsGoThroughTheLineDrawingSetRowByRow) {
    screen.moveTo(4, 1);
    screen.write("\xc4");
    // Each pair maps a standard line-drawing letter to the byte this terminal wants: x, the
    // vertical line, stays x, and 0, the solid block, stays 0. The byte 0xC4 written above, a
    // horizontal line, comes out as q.
    const GlyphEncoding lineDrawing{[](char32_t) { return std::optional<unsigned char>(); },
                                    {"<in>", "<out>", "xx00qq"}};
    EXPECT_EQ(withoutSgr(screenTranscript(screen, lineDrawing, 256)),
              "Red blue\n\n<<[2J<]0;T?? <in>x0<out>>\n<in>q<out>\n");
}

// Whatever the cells hold, the only control bytes are those of the SGR
// sequences and the line ends.
TEST(ScreenTranscript, NoCellByteReachesTheTerminalAsAControlCode) {
    ScreenModel screen;
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
    screen.write(everyByte);
    const std::string ascii = withoutSgr(screenTranscript(screen, asciiOnly, 16));
    for (unsigned char c : ascii) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(c);
    // On rows of 80, 256 cells fill three rows and 16 cells of a fourth. A fifth line end would
    // mean that the cell holding byte 0x0A broke its row.
    EXPECT_EQ(std::count(ascii.begin(), ascii.end(), '\n'), 4);

    // Copied, since a later setlocale call may overwrite the string that this one returns.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    const std::string utf8 = withoutSgr(screenTranscript(screen, utf8Glyphs, 16));
    std::mbstate_t state{};
    int characters = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        wchar_t decoded = 0;
        const std::size_t length = std::mbrtowc(&decoded, utf8.data() + at, utf8.size() - at, &state);
        // mbrtowc reports malformed or cut short input as huge unsigned values, which the upper
        // bound catches, and a zero character as length 0.
        ASSERT_TRUE(length > 0 && length <= 4) << "not UTF-8 at " << at;
        EXPECT_TRUE(decoded == L'\n' || (decoded >= 0x20 && (decoded < 0x7F || decoded >= 0xA0)))
            << "U+" << std::hex << static_cast<unsigned>(decoded);
        at += length;
        ++characters;
    }
    EXPECT_EQ(characters, 256 + 4);
    std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(ScreenTranscript, ABlankScreenPrintsNothing) {
    ScreenModel screen;
    EXPECT_EQ(screenTranscript(screen, utf8Glyphs, 256), "");
}

}  // namespace
}  // namespace kelpin
