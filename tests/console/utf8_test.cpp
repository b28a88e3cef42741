/*
 * Checks both directions of the UTF-8 conversion: appending one code point to a string, and
 * decoding a whole string into code points. The encoder puts a replacement in place of what is no
 * character, while the decoder rejects the whole text with an empty optional, even when only its
 * last byte is wrong.
 */
#include "console/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelpin {
namespace {

// U+07FF and U+0800 lie on either side of the step from two bytes to three. The surrogate and the
// value above U+10FFFF both give EF BF BD, which is U+FFFD.
TEST(Utf8, EncodesEachLengthAndReplacesWhatIsNoCharacter) {
    const struct {
        char32_t codePoint;
        const char* bytes;
    } cases[] = {
        {U'A', "A"},
        {U'\u00A2', "\xC2\xA2"},
        {U'\u07FF', "\xDF\xBF"},
        {U'\u0800', "\xE0\xA0\x80"},
        {U'\u2190', "\xE2\x86\x90"},
        {U'\U0001F600', "\xF0\x9F\x98\x80"},
        {char32_t{0xD800}, "\xEF\xBF\xBD"},
        {char32_t{0x110000}, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        // Text already in the string has to stay in front of the new bytes.
        std::string out = "x";
        appendUtf8(out, c.codePoint);
        EXPECT_EQ(out, std::string("x") + c.bytes) << std::hex << static_cast<unsigned>(c.codePoint);
    }
}

TEST(Utf8, DecodesWellFormedTextOnly) {
    const struct {
        const char* bytes;
        std::optional<std::u32string> codePoints;
    } cases[] = {
        {"", U""},
        {"caf\xC3\xA9", U"caf\u00E9"},
        {"\xE2\x95\x94\xF0\x9F\x98\x80", U"\u2554\U0001F600"},
        {"\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", U"\u07FF\uFFFF\U0010FFFF"},
        {"caf\xE9", std::nullopt},               // Latin-1
        {"\x82", std::nullopt},                  // a stray continuation byte
        {"\xC3", std::nullopt},                  // cut short
        {"\xE2\x95", std::nullopt},              // cut short
        {"\xC3\x28", std::nullopt},              // no continuation
        {"\xC0\xAF", std::nullopt},              // overlong
        {"\xE0\x80\xAF", std::nullopt},          // overlong
        {"\xED\xA0\x80", std::nullopt},          // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt},      // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", std::nullopt},  // five bytes
    };
    for (const auto& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.codePoints) << c.bytes;
}

}  // namespace
}  // namespace kelpin
