#include "console/curses_terminal.h"

#include <gtest/gtest.h>

namespace kelpin {
namespace {

TEST(TypedKey, CharactersBecomeTheKeysTheConsoleKnows) {
    const struct {
        char32_t typed;
        Key key;
    } cases[] = {
        {U'\r', Key::enter()},
        {U'\n', Key::enter()},
        {U'\b', Key::backspace()},
        {U'\x7f', Key::backspace()},
        {U'\x15', Key::eraseLine()},  // Ctrl-U
        {U'\x17', Key::eraseWord()},  // Ctrl-W
        {U'a', Key::character('a')},
        {U' ', Key::character(' ')},
        {U'~', Key::character('~')},
        {U'\u00E9', Key::character(0x82)},  // é
        {U'\u2591', Key::character(0xB0)},  // light shade
        {U'\u263A', Key::character(0x01)},  // the face that 0x01 shows
        {U'\x03', Key::other()},            // control characters are not text
        {U'\x1b', Key::escape()},
        {U'\t', Key::other()},
        {U'\u009b', Key::other()},
        {U'\u4E2D', Key::other()},  // no code page 437 byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyForTypedCharacter(c.typed), c.key) << "U+" << std::hex << static_cast<unsigned>(c.typed);
    }
}

// A whole sequence is a key that lands in no answer; a report is no key at all.
TEST(TypedKey, SequencesAreOtherKeysAndReportsNoKeys) {
    using Kind = TypedInput::Kind;
    EXPECT_EQ(keyForTypedInput({Kind::Character, U'\r'}), Key::enter());
    EXPECT_EQ(keyForTypedInput({Kind::Escape}), Key::escape());
    EXPECT_EQ(keyForTypedInput({Kind::KeySequence}), Key::other());
    EXPECT_EQ(keyForTypedInput({Kind::Undecodable}), Key::other());
    EXPECT_EQ(keyForTypedInput({Kind::Report}), std::nullopt);
}

}  // namespace
}  // namespace kelpin
