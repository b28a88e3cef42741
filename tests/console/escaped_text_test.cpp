#include "console/escaped_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace kelpin {
namespace {

// Each case in a UTF-8 locale and in one without multibyte characters.
class EscapedTextTest : public ::testing::Test {
protected:
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(EscapedTextTest, ControlsAndUndecodableBytesAreWrittenOutAndPrintableTextStays) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const struct {
        std::string text, shown;
    } cases[] = {
        {"FILES.LST", "FILES.LST"},
        {"E\x1b]2;PWNED\x07.LST", "E\\x1b]2;PWNED\\x07.LST"},
        {"\x1b[2J\r\n\t\x7f", "\\x1b[2J\\x0d\\x0a\\x09\\x7f"},
        {std::string("a\0b", 3), "a\\x00b"},
        // A C1 control is a control in UTF-8 too (U+009B is CSI).
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},
        {"Caf\xc3\xa9 \xe2\x94\x82", "Caf\xc3\xa9 \xe2\x94\x82"},
        // Bytes that are no UTF-8, and a sequence cut short.
        {"\xff\xfe", "\\xff\\xfe"},
        {"x\xe2\x94", "x\\xe2\\x94"},
        {"\xe2\x94x", "\\xe2\\x94x"},
        // A backslash is doubled, so that what is shown reads one way only.
        {"a\\x1b", "a\\\\x1b"},
    };
    for (const auto& c : cases) EXPECT_EQ(escapedForTerminal(c.text), c.shown) << c.shown;
}

TEST_F(EscapedTextTest, InTheCLocaleEveryByteAboveAsciiIsWrittenOut) {
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(escapedForTerminal("Caf\xc3\xa9\x1b\x9b"), "Caf\\xc3\\xa9\\x1b\\x9b");
}

}  // namespace
}  // namespace kelpin
