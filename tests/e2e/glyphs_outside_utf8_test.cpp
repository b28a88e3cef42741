// Glyphs outside a UTF-8 locale, through the real program: box and line
// glyphs go through the terminal's line-drawing set, letters that the
// locale's character set has as themselves, letters with a mark that it
// lacks as their plain letters, the rest as the stand-in; no
// byte of the list reaches the terminal as a control code.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "journey.h"
#include "screen_prompts.h"
#include "support/built_locale.h"

namespace kelpin::e2e {
namespace {

// ┌──┐ │ café è ü ¢ └─┘, then an escape sequence, a bell, SO, SI and the
// 8-bit CSI byte.
const std::string boxLine =
    "BOX.ZIP  \xda\xc4\xc4\xbf \xb3 caf\x82 \x8a \x81 \x9b \xc0\xc4\xd9 \x1b[31m\x07\x0e\x0f\x9b";

class GlyphsOutsideUtf8 : public Journey {
protected:
    // The page that shows the line on row 1, in the locale on the terminal;
    // `more` adds to the environment (LOCPATH for a locale a test built).
    void showTheLine(const std::string& locale, const std::string& term,
                     const std::map<std::string, std::string>& more = {}) {
        Launch launch;
        launch.environment = {{"LANG", locale}, {"LC_ALL", locale}, {"TERM", term}};
        launch.environment.insert(more.begin(), more.end());
        ASSERT_NO_FATAL_FAILURE(startWith(boxLine + "\r\nLAST.ZIP  last\r\n", launch));
        ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    }
    // Bytes from 0x80 on, and C0 controls other than ESC and the line-drawing
    // shifts, that the program sent.
    std::string strayBytes(bool shifts) const {
        std::string stray;
        for (const char c : session->rawOutput()) {
            const auto byte = static_cast<unsigned char>(c);
            const bool control = byte < 0x20 && byte != 0x1b && byte != '\r' && byte != '\n' && byte != '\b';
            if (byte >= 0x80 || (control && !(shifts && (byte == 0x0e || byte == 0x0f)))) stray.push_back(c);
        }
        return stray;
    }
};

TEST_F(GlyphsOutsideUtf8, InTheCLocaleBoxesAreDrawnThroughTheLineDrawingSetAndLettersLoseTheirMarks) {
    ASSERT_NO_FATAL_FAILURE(showTheLine("C", "xterm-256color"));
    EXPECT_EQ(session->rowText(1), "A BOX.ZIP  ┌──┐ │ cafe e u ? └─┘ <[31m????") << session->screenText();
    const std::string& raw = session->rawOutput();
    EXPECT_NE(raw.find("\x1b(0lqqk\x1b(B \x1b(0x\x1b(B cafe e u ? \x1b(0mqj\x1b(B <[31m????"), std::string::npos)
        << raw;
    EXPECT_EQ(strayBytes(false), "") << "only ASCII is safe in the C locale";
    ASSERT_NO_FATAL_FAILURE(answer("X", prompt::mainMenu));
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

// vt100 switches to its line-drawing set (G1, designated at the start) with
// SO and back with SI.
TEST_F(GlyphsOutsideUtf8, OnAVt100TheLineDrawingSetIsShiftedInAndOut) {
    ASSERT_NO_FATAL_FAILURE(showTheLine("C", "vt100"));
    EXPECT_EQ(session->rowText(1), "A BOX.ZIP  ┌──┐ │ cafe e u ? └─┘ <[31m????") << session->screenText();
    const std::string& raw = session->rawOutput();
    EXPECT_NE(raw.find("\x1b)0"), std::string::npos) << "G1 is the line-drawing set";
    EXPECT_NE(raw.find("\x0elqqk\x0f \x0ex\x0f cafe e u ? \x0emqj\x0f <[31m????"), std::string::npos) << raw;
    EXPECT_EQ(strayBytes(true), "");
    // Every shift in is shifted out before anything else is drawn.
    for (auto in = raw.find('\x0e'); in != std::string::npos; in = raw.find('\x0e', in + 1)) {
        const auto out = raw.find('\x0f', in);
        ASSERT_NE(out, std::string::npos);
        EXPECT_EQ(raw.substr(in + 1, out - in - 1).find_first_not_of("jklmnqtuvwx"), std::string::npos);
    }
    ASSERT_NO_FATAL_FAILURE(answer("X", prompt::mainMenu));
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

// Latin-1 has é, è, ü and ¢: each goes out as its one byte there.
TEST_F(GlyphsOutsideUtf8, InALatin1LocaleItsLettersAreThemselves) {
    const test::BuiltLocale latin1("en_US", "ISO-8859-1");
    ASSERT_NO_FATAL_FAILURE(showTheLine(latin1.name(), "xterm-256color", {{"LOCPATH", latin1.path()}}));
    const std::string& raw = session->rawOutput();
    EXPECT_NE(raw.find("\x1b(0lqqk\x1b(B \x1b(0x\x1b(B caf\xe9 \xe8 \xfc \xa2 \x1b(0mqj\x1b(B <[31m???\xa2"),
              std::string::npos)
        << raw;
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_FALSE(byte >= 0x80 && byte < 0xa0) << "a C1 control " << int(byte);
    }
    ASSERT_NO_FATAL_FAILURE(answer("X", prompt::mainMenu));
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

}  // namespace
}  // namespace kelpin::e2e
