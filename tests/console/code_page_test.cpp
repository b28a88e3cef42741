/*
 * Checks code pages in both directions: the character each byte is drawn as, and the byte a typed
 * character becomes. Single bytes are checked from a table, and page 437 against kelpin's own
 * table. Sweeps over the known pages then check rules that hold for whatever pages the system's
 * iconv offers. The last test swaps the page in use, which the whole process shares, and so also
 * checks that it is put back.
 */
#include "console/code_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <map>
#include <string>

#include "console/cp437.h"
#include "support/case_name.h"
#include "support/code_page_in_use.h"

namespace kelpin {
namespace {

using test::PrintTo;

struct PageGlyphCase {
    std::string name;
    int page;
    unsigned char byte;
    char32_t glyph;
};

class PageGlyphTest : public ::testing::TestWithParam<PageGlyphCase> {};

TEST_P(PageGlyphTest, ByteIsDrawnAsThePagesCharacter) {
    const PageGlyphCase& c = GetParam();
    const std::optional<CodePage> page = CodePage::numbered(c.page);
    // Ends the test here where the page is missing, since the lines below dereference it.
    ASSERT_TRUE(page.has_value()) << "iconv lacks code page " << c.page;
    EXPECT_EQ(page->number(), c.page);
    EXPECT_EQ(page->glyph(c.byte), c.glyph);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageGlyphTest,
    ::testing::Values(PageGlyphCase{"Cp850SmallOSlash", 850, 0x9B, U'ø'},
                      PageGlyphCase{"Cp850DotlessI", 850, 0xD5, U'ı'},
                      PageGlyphCase{"Cp850KeepsTheDoubleCorner", 850, 0xC9, U'╔'},
                      PageGlyphCase{"Cp852URing", 852, 0x85, U'ů'}, PageGlyphCase{"Cp866CapitalA", 866, 0x80, U'А'},
                      PageGlyphCase{"Cp866SmallYa", 866, 0xEF, U'я'}, PageGlyphCase{"Cp866CapitalYo", 866, 0xF0, U'Ё'},
                      PageGlyphCase{"Cp866Numero", 866, 0xFC, U'№'}, PageGlyphCase{"Cp866LightShade", 866, 0xB0, U'░'},
                      PageGlyphCase{"Cp862Alef", 862, 0x80, U'א'}, PageGlyphCase{"Cp737FinalSigma", 737, 0xAA, U'ς'},
                      // Control bytes keep kelpin's pictures, even where
                      // iconv gives another control code (855's 0x1A is
                      // U+001C there).
                      PageGlyphCase{"Cp866Escape", 866, 0x1B, U'←'}, PageGlyphCase{"Cp855Substitute", 855, 0x1A, U'→'},
                      PageGlyphCase{"Cp855FileSeparator", 855, 0x1C, U'∟'},
                      PageGlyphCase{"Cp850Delete", 850, 0x7F, U'⌂'}, PageGlyphCase{"Cp850Nul", 850, 0x00, U' '},
                      // A byte the page leaves undefined.
                      PageGlyphCase{"Cp869Undefined", 869, 0x80, U'\uFFFD'}),
    test::caseName);

TEST(CodePage, Iconvs437IsKelpinsOwnTable) {
    const std::optional<CodePage> page = CodePage::numbered(437);
    ASSERT_TRUE(page.has_value());
    // The counter is wider than a byte: an unsigned char would wrap from 255 to 0 and the loop
    // would never end.
    for (unsigned byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(page->glyph(static_cast<unsigned char>(byte)), cp437Glyph(static_cast<unsigned char>(byte)))
            << "byte " << byte;
    }
}

TEST(CodePage, TheDosPagesAreKnownAndNothingElse) {
    const std::vector<int> known = knownCodePages();
    for (const int number : {437, 850, 852, 855, 857, 860, 861, 862, 863, 865, 866, 869}) {
        EXPECT_NE(std::ranges::find(known, number), known.end()) << number << ": glibc's gconv module missing?";
        EXPECT_TRUE(CodePage::numbered(number).has_value()) << number;
    }
    // Holds for the whole list, including pages the loop above does not name.
    EXPECT_TRUE(std::ranges::is_sorted(known));
    // Windows and ISO pages, a page whose ASCII is not ASCII (864), numbers
    // of nothing.
    for (const int number : {0, -437, 1252, 8859, 864, 874, 37, 999, 65001}) {
        EXPECT_FALSE(CodePage::numbered(number).has_value()) << number;
        EXPECT_EQ(std::ranges::find(known, number), known.end()) << number;
    }
}

// The properties that keep a hostile file from driving the terminal and the
// rows in their places, for every page.
TEST(CodePage, EveryPagesGlyphsArePrintableOneCellEachAndTypedBack) {
    // Copied into a string, because a later setlocale call may overwrite the text the pointer
    // leads to. The locale has to change at all because wcwidth judges characters by LC_CTYPE.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (const int number : knownCodePages()) {
        SCOPED_TRACE("code page " + std::to_string(number));
        const CodePage page = CodePage::numbered(number).value();
        std::map<char32_t, int> uses;
        // A full pass of its own, so that the counts are complete before the loop below asks
        // whether a character is drawn by one byte only.
        for (unsigned byte = 0; byte < 256; ++byte) ++uses[page.glyph(static_cast<unsigned char>(byte))];
        for (unsigned byte = 0; byte < 256; ++byte) {
            const char32_t glyph = page.glyph(static_cast<unsigned char>(byte));
            // Rules out the control characters U+0000 to U+001F and U+007F to U+009F, which a
            // terminal could act on instead of drawing.
            EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "byte " << byte;
            // A width of 0, 2 or -1 would shift the rest of the row.
            EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1) << "byte " << byte;
            if (byte < 0x20 || byte == 0x7F) {
                EXPECT_EQ(glyph, cp437Glyph(static_cast<unsigned char>(byte)));
            } else if (byte < 0x7F) {
                EXPECT_EQ(glyph, static_cast<char32_t>(byte));
            }
            // A character drawn by several bytes cannot lead back to each of them. Bytes 0x00 and
            // 0x20 of page 850 both draw a blank, so its count is at least 2 and it is passed over
            // here.
            if (uses[glyph] == 1 && glyph != U'\uFFFD') {
                EXPECT_EQ(page.byteFor(glyph), byte);
            }
        }
    }
    std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(CodePage, TypedCharactersBecomeThePagesBytes) {
    const CodePage cp437;
    const CodePage cp866 = CodePage::numbered(866).value();
    const CodePage cp850 = CodePage::numbered(850).value();
    EXPECT_EQ(cp437.byteFor(U'é'), 0x82);
    EXPECT_EQ(cp850.byteFor(U'é'), 0x82);
    EXPECT_EQ(cp850.byteFor(U'ø'), 0x9B);
    // The same character may be typed on one page and not on another: page 850 has it at 0x9B,
    // page 437 nowhere.
    EXPECT_EQ(cp437.byteFor(U'ø'), std::nullopt);
    EXPECT_EQ(cp866.byteFor(U'д'), 0xA4);
    EXPECT_EQ(cp866.byteFor(U'é'), std::nullopt);
    EXPECT_EQ(cp437.byteFor(U' '), 0x20);
    EXPECT_EQ(cp866.byteFor(U'A'), 'A');
    for (const CodePage* page : {&cp437, &cp866}) {
        for (char32_t character : {U'\0', U'\t', U'\n', U'\r', U'\x1b', U'\x7f', U'\u0080', U'\u009b', U'\u20AC',
                                   U'\u4E2D', U'\U0001F600'}) {
            // Being drawn does not make a control code typeable: byte 0x1B shows as an arrow, yet
            // U+001B gets no byte. The list also holds characters that neither page has, such as
            // the euro sign.
            EXPECT_FALSE(page->byteFor(character).has_value())
                << page->number() << ": U+" << std::hex << static_cast<unsigned>(character);
        }
    }
    // A byte the page leaves undefined is no character to type.
    EXPECT_EQ(CodePage::numbered(869).value().byteFor(U'\uFFFD'), std::nullopt);
}

TEST(CodePage, ThePageInUseIsTheRunsTable) {
    EXPECT_EQ(pageInUse().number(), 437);
    EXPECT_EQ(glyphOf(0x80), U'Ç');
    {
        // Puts page 866 in use until the block ends, so byte 0x80 goes from Ç to the Cyrillic А
        // and back to Ç.
        const test::CodePageInUse cp866(866);
        EXPECT_EQ(pageInUse().number(), 866);
        EXPECT_EQ(glyphOf(0x80), U'А');
        // Six bytes become Cyrillic letters, the blank and the 1 stay ASCII, and 0x1B comes out as
        // its picture and not as an escape code.
        EXPECT_EQ(pageInUse().toUtf8("\x8A\xA8\xAB\xAF\xA8\xAD 1\x1B"), "Килпин 1←");
    }
    EXPECT_EQ(glyphOf(0x80), U'Ç');
}

}  // namespace
}  // namespace kelpin
