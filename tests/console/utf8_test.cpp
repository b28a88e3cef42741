#include "console/utf8.h"

#include <gtest/gtest.h>

namespace kelpin {
namespace {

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
        std::string out = "x";
        appendUtf8(out, c.codePoint);
        EXPECT_EQ(out, std::string("x") + c.bytes) << std::hex << static_cast<unsigned>(c.codePoint);
    }
}

}  // namespace
}  // namespace kelpin
