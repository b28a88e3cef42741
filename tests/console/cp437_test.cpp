/*
 * Checks the character drawn for each byte of code page 437. A table pins exact glyphs for chosen
 * bytes, and three sweeps over the 256 bytes check the whole set: no control codes, one shared
 * glyph, one cell each. The width sweep changes the process's LC_CTYPE, so it must put it back.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <map>
#include <ostream>
#include <string>

namespace kelpin {
namespace {

struct GlyphCase {
    unsigned char byte;
    char32_t glyph;
};

// GoogleTest finds this by the argument's type. The cast prints a number; without it a byte such
// as 0x1B would go out raw.
void PrintTo(const GlyphCase& c, std::ostream* out) { *out << "byte " << int(c.byte); }

class Cp437GlyphTest : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(Cp437GlyphTest, ByteIsDrawnAsItsIbmGlyph) { EXPECT_EQ(cp437Glyph(GetParam().byte), GetParam().glyph); }

INSTANTIATE_TEST_SUITE_P(
    Bytes, Cp437GlyphTest,
    ::testing::Values(GlyphCase{0x00, U' '}, GlyphCase{0x01, U'\u263A'}, GlyphCase{0x07, U'\u2022'},
                      GlyphCase{0x08, U'\u25D8'}, GlyphCase{0x0A, U'\u25D9'}, GlyphCase{0x0D, U'\u266A'},
                      GlyphCase{0x1B, U'\u2190'}, GlyphCase{0x1F, U'\u25BC'}, GlyphCase{0x20, U' '},
                      GlyphCase{0x41, U'A'}, GlyphCase{0x7E, U'~'}, GlyphCase{0x7F, U'\u2302'},
                      GlyphCase{0x80, U'\u00C7'}, GlyphCase{0x9B, U'\u00A2'}, GlyphCase{0x9E, U'\u20A7'},
                      GlyphCase{0xB0, U'\u2591'}, GlyphCase{0xB3, U'\u2502'}, GlyphCase{0xC4, U'\u2500'},
                      GlyphCase{0xC9, U'\u2554'}, GlyphCase{0xDB, U'\u2588'}, GlyphCase{0xE0, U'\u03B1'},
                      GlyphCase{0xE1, U'\u00DF'}, GlyphCase{0xEC, U'\u221E'}, GlyphCase{0xFB, U'\u221A'},
                      GlyphCase{0xFE, U'\u25A0'}, GlyphCase{0xFF, U'\u00A0'}),
    [](const auto& info) { return "x" + std::to_string(info.param.byte); });

// The property that keeps a hostile file from driving the terminal.
TEST(Cp437, NoGlyphIsAControlCode) {
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char32_t glyph = cp437Glyph(static_cast<unsigned char>(byte));
        EXPECT_GE(glyph, U' ') << "byte " << byte;
        // 0x7F to 0x9F are DEL and the C1 controls; 0xA0, the glyph of 0xFF, is allowed.
        EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << "byte " << byte;
    }
}

TEST(Cp437, OnlyNulSharesItsGlyphWithAnotherByte) {
    std::map<char32_t, int> uses;
    for (unsigned byte = 0; byte < 256; ++byte) ++uses[cp437Glyph(static_cast<unsigned char>(byte))];
    // 255 glyphs for 256 bytes means one repeat, and the space takes it: bytes 0x00 and 0x20.
    EXPECT_EQ(uses.size(), 255u);
    EXPECT_EQ(uses[U' '], 2);
}

// A glyph two cells wide, or one the locale cannot print, would push the
// rest of its row out of place.
TEST(Cp437, EveryGlyphTakesOneTerminalCell) {
    // A null locale only asks. The answer is copied because a later setlocale may overwrite it.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    for (unsigned byte = 0; byte < 256; ++byte) {
        // wcwidth follows LC_CTYPE and gives -1 for what it cannot print, 2 for a wide character.
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(cp437Glyph(static_cast<unsigned char>(byte)))), 1) << "byte " << byte;
    }
    std::setlocale(LC_CTYPE, previous.c_str());
}

}  // namespace
}  // namespace kelpin
