/*
 * Feeds bytes to a KeyDecoder and checks which typed inputs come out. Bytes go in through add()
 * and are drawn out one input at a time through take(), which gives nothing while the held bytes
 * could still become something longer. Both calls are handed the time, so the tests step through
 * the waits for a lone Escape or an unfinished sequence without sleeping. The fixture sets a UTF-8
 * locale for the characters and restores the earlier one.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"

namespace kelpin {

// Stands outside the unnamed namespace because argument-dependent lookup searches the namespace of
// TypedInput; GoogleTest would not find it further in.
void PrintTo(const TypedInput& input, std::ostream* out) {
    *out << "kind " << static_cast<int>(input.kind) << " U+" << std::hex << static_cast<unsigned>(input.character);
}

namespace {

using test::PrintTo;
using Kind = TypedInput::Kind;

// Carries no character and no key name: Home, Page Up and F1 are all expected as this same value.
constexpr TypedInput sequence{Kind::KeySequence};
constexpr TypedInput report{Kind::Report};
constexpr TypedInput escapeAlone{Kind::Escape};
constexpr TypedInput character(char32_t c) { return {Kind::Character, c}; }

// Typed keys arrive in the locale's encoding; these tests read UTF-8.
class KeyDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here keeps the test body from running, but TearDown still runs and sets the
        // locale that was in force already.
        if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    }
    void TearDown() override { std::setlocale(LC_CTYPE, previous_.c_str()); }

    // Everything the bytes hold, once no more can come.
    std::vector<TypedInput> decodeAll(const std::string& bytes) {
        // Added at time 0 and taken at 10'000, so that a held Escape or sequence start is decided
        // by its age instead of ending the loop early.
        decoder.add(bytes, 0);
        std::vector<TypedInput> inputs;
        while (const auto input = decoder.take(10'000)) inputs.push_back(*input);
        return inputs;
    }

    KeyDecoder decoder;

private:
    // Initialised when the fixture is constructed, which is before SetUp changes the locale.
    std::string previous_ = std::setlocale(LC_CTYPE, nullptr);
};

struct SequenceCase {
    const char* name;
    std::string bytes;
    std::vector<TypedInput> inputs;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class WholeSequences : public KeyDecoderTest, public ::testing::WithParamInterface<SequenceCase> {};

// Each comes whole, and the letter typed after it is a letter of its own.
TEST_P(WholeSequences, AreTakenWholeAndTheNextLetterStaysALetter) {
    // The added letter catches both errors of length: a sequence taken too short leaves extra
    // characters before the c, and one taken too long swallows it.
    std::vector<TypedInput> expected = GetParam().inputs;
    expected.push_back(character(U'c'));
    EXPECT_EQ(decodeAll(GetParam().bytes + "c"), expected);
}

// Some cases need care. An X10 mouse report has three bytes after its M, which are taken even when
// they are no UTF-8, as \xFF\xFF. The keypad's Enter comes out as the character \r and not as a
// sequence. In "\x1b[1\r" the Enter breaks the sequence off but is kept as an input of its own. Of
// two Escapes in a row, the first stands alone and the second starts the sequence.
INSTANTIATE_TEST_SUITE_P(
    Bytes, WholeSequences,
    ::testing::Values(
        SequenceCase{"Letter", "a", {character(U'a')}},
        SequenceCase{"LetterInUtf8", "\xC3\xA9", {character(U'\u00E9')}},
        SequenceCase{"CarriageReturn", "\r", {character(U'\r')}}, SequenceCase{"ControlL", "\f", {character(U'\f')}},
        SequenceCase{"HomeOfTmuxAndLinux", "\x1b[1~", {sequence}},
        SequenceCase{"EndOfTmuxAndLinux", "\x1b[4~", {sequence}}, SequenceCase{"HomeOfXterm", "\x1b[H", {sequence}},
        SequenceCase{"HomeInCursorKeyMode", "\x1bOH", {sequence}}, SequenceCase{"ControlHome", "\x1b[1;5H", {sequence}},
        SequenceCase{"PageUp", "\x1b[5~", {sequence}}, SequenceCase{"F1OfXterm", "\x1bOP", {sequence}},
        SequenceCase{"F1OfOldXtermWithShift", "\x1bO2P", {sequence}},
        SequenceCase{"F1OfTheLinuxConsole", "\x1b[[A", {sequence}},
        SequenceCase{"IntermediateByte", "\x1b[1 q", {sequence}},
        SequenceCase{"EightBitCsiInUtf8",
                     "\xC2\x9B"
                     "2~",
                     {sequence}},
        SequenceCase{"AltWithALetter", "\x1bx", {sequence}},
        SequenceCase{"AltWithALetterInUtf8", "\x1b\xC3\xA9", {sequence}},
        SequenceCase{"MouseSgrPress", "\x1b[<0;10;5M", {report}},
        SequenceCase{"MouseSgrRelease", "\x1b[<0;10;5m", {report}},
        SequenceCase{"MouseUrxvt", "\x1b[32;10;5M", {report}}, SequenceCase{"MouseX10", "\x1b[M !!", {report}},
        SequenceCase{"MouseX10FarRight", "\x1b[M \xFF\xFF", {report}}, SequenceCase{"FocusIn", "\x1b[I", {report}},
        SequenceCase{"ColourReplyEndedByEscBackslash", "\x1b]11;rgb:0000/0000/0000\x1b\\", {report}},
        SequenceCase{"TitleEndedByBell", "\x1b]0;title\x07", {report}},
        SequenceCase{"KeypadEnterInApplicationMode", "\x1bOM", {character(U'\r')}},
        SequenceCase{"TwoEscapesThenAKey", "\x1b\x1b[A", {escapeAlone, sequence}},
        SequenceCase{"SequenceBrokenByEnter", "\x1b[1\r", {sequence, character(U'\r')}},
        SequenceCase{"ByteOfNoCharacter", "\xFF", {TypedInput{Kind::Undecodable}}}),
    test::caseName);

TEST_F(KeyDecoderTest, EscapeAloneIsToldApartOnceTheEscapeDelayHasPassed) {
    decoder.add("\x1b", 100);
    // The limit is inclusive: one unit before it the Escape is still undecided, and at it the
    // Escape is given out. decidesAt() names that same moment, then turns empty once nothing is
    // held.
    EXPECT_EQ(decoder.take(100 + KeyDecoder::escapeDelay - 1), std::nullopt);
    EXPECT_EQ(decoder.decidesAt(), 100 + KeyDecoder::escapeDelay);
    EXPECT_EQ(decoder.take(100 + KeyDecoder::escapeDelay), escapeAlone);
    EXPECT_EQ(decoder.decidesAt(), std::nullopt);
}

TEST_F(KeyDecoderTest, ASequenceThatArrivesInPiecesIsStillOneSequence) {
    decoder.add("\x1b", 0);
    decoder.add("[", 10);
    // A pause of 50 after the "[", and later one of 90 after "<0;10;", must not give the sequence
    // up. The last piece completes it, and the x behind it is available at once.
    EXPECT_EQ(decoder.take(60), std::nullopt);
    decoder.add("<0;10;", 60);
    EXPECT_EQ(decoder.take(150), std::nullopt);
    decoder.add("5Mx", 150);
    EXPECT_EQ(decoder.take(150), report);
    EXPECT_EQ(decoder.take(150), character(U'x'));
}

TEST_F(KeyDecoderTest, ASequenceLeftUnfinishedIsDroppedWholeAfterTheGap) {
    decoder.add("\x1b[1;5", 0);
    EXPECT_EQ(decoder.take(KeyDecoder::sequenceGap - 1), std::nullopt);
    // The unfinished bytes come out as one KeySequence, so the 1, the semicolon and the 5 do not
    // turn into typed characters.
    EXPECT_EQ(decoder.take(KeyDecoder::sequenceGap), sequence);
    decoder.add("a", 500);
    EXPECT_EQ(decoder.take(500), character(U'a'));
}

TEST_F(KeyDecoderTest, ACharacterInPiecesWaitsForItsLastByte) {
    // The first two of the three bytes of U+2591. They are held, not reported as undecodable.
    decoder.add("\xE2\x96", 0);
    EXPECT_EQ(decoder.take(5), std::nullopt);
    decoder.add("\x91", 5);
    EXPECT_EQ(decoder.take(5), character(U'\u2591'));
}

TEST_F(KeyDecoderTest, ClearForgetsWhatIsHeld) {
    decoder.add("\x1b[", 0);
    decoder.clear();
    EXPECT_EQ(decoder.decidesAt(), std::nullopt);
    // Had the "\x1b[" survived clear(), this byte would have ended a sequence instead of being a
    // character.
    decoder.add("~", 1);
    EXPECT_EQ(decoder.take(1), character(U'~'));
}

}  // namespace
}  // namespace kelpin
