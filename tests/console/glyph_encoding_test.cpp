#include "console/glyph_encoding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/code_page.h"
#include "console/cp437.h"
#include "console/utf8.h"
#include "support/built_locale.h"
#include "support/case_name.h"
#include "support/code_page_in_use.h"

namespace kelpin {
namespace {

using test::PrintTo;

std::optional<unsigned char> noByte(char32_t) { return std::nullopt; }

// ISO-8859-1 as a locale would give it: the code point where it is one byte.
std::optional<unsigned char> latin1Byte(char32_t character) {
    if (character >= 0xA0 && character <= 0xFF) return static_cast<unsigned char>(character);
    return std::nullopt;
}

// As xterm's terminfo entry gives its line-drawing set.
const LineDrawingSet xterm{"\x1b(0", "\x1b(B", "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"};
// As vt100's: shifts in and out of the G1 set.
const LineDrawingSet vt100{"\x0e", "\x0f", "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"};

// The bytes the encoding sends for the text as one run.
std::string encoded(const GlyphEncoding& glyphs, const std::string& text) {
    std::string out;
    bool inLineDrawing = false;
    for (const char byte : text) glyphs.append(out, static_cast<unsigned char>(byte), inLineDrawing);
    glyphs.leaveLineDrawing(out, inLineDrawing);
    return out;
}

struct EncodingCase {
    const char* name;
    GlyphEncoding::ByteFor localeByte;
    LineDrawingSet lineDrawing;
    std::string text;  // code page 437 bytes
    std::string sent;
};

class GlyphEncodingCases : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(GlyphEncodingCases, SendTheBytesThatShowTheGlyphs) {
    const EncodingCase& test = GetParam();
    EXPECT_EQ(encoded(GlyphEncoding(test.localeByte, test.lineDrawing), test.text), test.sent);
}

// Bytes 0x80 to 0xA5 of code page 437: its letters beyond ASCII and four signs.
std::string everyLetterBeyondAscii() {
    std::string letters;
    for (int byte = 0x80; byte <= 0xA5; ++byte) letters.push_back(static_cast<char>(byte));
    return letters;
}

// ┌──┐ │ é è ü ½ ¢ └╝ ░█▄ ← ∙ π
const std::string sample = "\xda\xc4\xc4\xbf \xb3 \x82 \x8a \x81 \xab \x9b \xc0\xbc \xb0\xdb\xdc \x1b \xf9 \xe3";

INSTANTIATE_TEST_SUITE_P(
    Terminals, GlyphEncodingCases,
    ::testing::Values(
        // The C locale: only ASCII is the locale's own.
        EncodingCase{
            "AsciiOnXterm", noByte, xterm, sample,
            "\x1b(0lqqk\x1b(B \x1b(0x\x1b(B e e u ? ? \x1b(0mj\x1b(B \x1b(0a\x1b(B#? < \x1b(0~\x1b(B \x1b(0{\x1b(B"},
        EncodingCase{"AsciiOnVt100", noByte, vt100, sample,
                     "\x0elqqk\x0f \x0ex\x0f e e u ? ? \x0emj\x0f \x0e"
                     "a\x0f#? < \x0e~\x0f \x0e{\x0f"},
        EncodingCase{
            "Latin1OnXterm", latin1Byte, xterm, sample,
            "\x1b(0lqqk\x1b(B \x1b(0x\x1b(B \xe9 \xe8 \xfc \xbd \xa2 \x1b(0mj\x1b(B \x1b(0a\x1b(B#? < \x1b(0~\x1b("
            "B \x1b(0{\x1b(B"},
        // Without the set: ASCII look-alikes where there are any.
        EncodingCase{"AsciiWithoutLineDrawing", noByte, {}, sample, "+--+ | e e u ? ? ++ ##? < ? ?"},
        // Code page 437's letters from 0x80 to 0xA5: those with a mark lose
        // it; æ, Æ and the currency signs have no plain letter.
        EncodingCase{
            "LettersWithoutTheirMarks", noByte, {}, everyLetterBeyondAscii(), "CueaaaaceeeiiiAAE??ooouuyOU????faiounN"},
        EncodingCase{"SetWithoutSwitches", noByte, {"", "", "qqxx"}, "\xc4\xb3", "-|"},
        // A set drawn through bytes of the PC font: never a control code.
        EncodingCase{"SetOfPcBytes",
                     noByte,
                     {"\x1b[11m", "\x1b[10m", "q\xc4,\x1b+\x10"},
                     "\xc4\x1b\x1a",
                     "\x1b[11m\xc4\x1b[10m<>"}),
    test::caseName);

TEST(GlyphEncoding, InUtf8EveryByteIsItsGlyph) {
    const GlyphEncoding utf8 = GlyphEncoding::utf8();
    for (unsigned byte = 0; byte < 256; ++byte) {
        const auto shown = decodeUtf8(encoded(utf8, std::string(1, static_cast<char>(byte))));
        ASSERT_TRUE(shown.has_value()) << "byte " << byte;
        EXPECT_EQ(*shown, std::u32string(1, cp437Glyph(static_cast<unsigned char>(byte)))) << "byte " << byte;
    }
}

// The glyphs are the code page's in use: in UTF-8 as they are; where the
// locale's set lacks them (Cyrillic in Latin-1), the stand-in, and boxes
// through the line-drawing set as in code page 437.
TEST(GlyphEncoding, TheCodePageInUseDecidesTheGlyphs) {
    const test::CodePageInUse cp866(866);
    const std::string text = "\x84\xE0 \xC9\xCD \x1B \xFC";  // Др ╔═ ← №
    EXPECT_EQ(encoded(GlyphEncoding::utf8(), text), "Др ╔═ ← №");
    EXPECT_EQ(encoded(GlyphEncoding(latin1Byte, xterm), text), "?? \x1b(0lq\x1b(B < ?");
}

// Central Europe's code page: its letters with marks lose them as well.
TEST(GlyphEncoding, OutsideUtf8TheLettersOfAnotherCodePageLoseTheirMarksToo) {
    const test::CodePageInUse cp852(852);
    std::string text;
    for (const char32_t letter : std::u32string_view(U"ąćęłńśźżŁŚ")) {
        const std::optional<unsigned char> byte = pageInUse().byteFor(letter);
        ASSERT_TRUE(byte.has_value());
        text.push_back(static_cast<char>(*byte));
    }
    EXPECT_EQ(encoded(GlyphEncoding(noByte, {}), text), "acelnszzLS");
}

// Outside UTF-8 every glyph is one printable byte, in the usual set or the
// line-drawing one: no byte of a cell goes out as a control code.
TEST(GlyphEncoding, OutsideUtf8EveryByteIsOnePrintableByte) {
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
    for (const auto& localeByte : {GlyphEncoding::ByteFor(noByte), GlyphEncoding::ByteFor(latin1Byte)}) {
        for (const LineDrawingSet& set : {LineDrawingSet{}, vt100}) {
            std::string sent = encoded(GlyphEncoding(localeByte, set), everyByte);
            std::erase_if(sent, [](char c) { return c == '\x0e' || c == '\x0f'; });
            EXPECT_EQ(sent.size(), everyByte.size());
            for (const char c : sent) {
                const auto byte = static_cast<unsigned char>(c);
                EXPECT_TRUE((byte >= 0x20 && byte < 0x7F) || byte >= 0xA0) << "byte " << int(byte);
            }
        }
    }
}

// LC_CTYPE is the locale, found in the folder through LOCPATH, while the
// object lives; both are put back after, for the tests run after this one in
// the same process.
class InLocale {
public:
    InLocale(const std::string& locale, const std::string& locationPath)
        : previous_(std::setlocale(LC_CTYPE, nullptr)) {
        if (const char* path = std::getenv("LOCPATH")) previousPath_ = path;
        ::setenv("LOCPATH", locationPath.c_str(), 1);
        set_ = std::setlocale(LC_CTYPE, locale.c_str()) != nullptr;
    }
    ~InLocale() {
        std::setlocale(LC_CTYPE, previous_.c_str());
        if (previousPath_) {
            ::setenv("LOCPATH", previousPath_->c_str(), 1);
        } else {
            ::unsetenv("LOCPATH");
        }
    }
    InLocale(const InLocale&) = delete;
    InLocale& operator=(const InLocale&) = delete;
    bool set() const { return set_; }

private:
    std::string previous_;
    std::optional<std::string> previousPath_;
    bool set_ = false;
};

TEST(GlyphEncoding, TheLocaleGivesOnlyPrintableSingleBytesBeyondAscii) {
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_EQ(localeByteFor(U'é'), std::nullopt);
    EXPECT_EQ(localeByteFor(U'A'), std::nullopt);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_EQ(localeByteFor(U'é'), std::nullopt) << "two bytes in UTF-8";
    std::setlocale(LC_CTYPE, previous.c_str());

    // Each character set's own byte for a few characters, built as its locale.
    struct CharacterSetCase {
        const char* charmap;
        std::vector<std::pair<char32_t, std::optional<unsigned char>>> bytes;
    };
    const CharacterSetCase cases[] = {
        {"ISO-8859-1", {{U'é', 0xE9}, {U'½', 0xBD}, {U'─', std::nullopt}}},
        {"ISO-8859-15", {{U'é', 0xE9}, {U'½', std::nullopt}, {U'€', 0xA4}}},  // 0xBD is œ there
    };
    for (const CharacterSetCase& characterSet : cases) {
        const test::BuiltLocale built("en_US", characterSet.charmap);
        const InLocale locale(built.name(), built.path());
        ASSERT_TRUE(locale.set()) << built.name() << " from " << built.path();
        for (const auto& [character, byte] : characterSet.bytes) {
            EXPECT_EQ(localeByteFor(character), byte) << built.name() << ", U+" << std::hex << unsigned(character);
        }
    }
}

}  // namespace
}  // namespace kelpin
