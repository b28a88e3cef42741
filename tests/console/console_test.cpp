/*
 * Runs a Console against a scripted terminal and checks its line editing, prompts, pauses, beeps
 * and clock texts. A test first queues keys and idle times, then calls the console, which takes
 * them in order. Afterwards it looks at the returned text, the screen rows, the frames presented
 * and the terminal's clock. Keys a call leaves in the script go to the next call, which is how the
 * pause tests tell a kept key from a consumed one.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/scripted_terminal.h"
#include "support/case_name.h"

namespace kelpin {
namespace {

using test::PrintTo;

class ConsoleTest : public ::testing::Test {
protected:
    std::string row(int number) const {
        const std::string text = console.screen().rowText(number);
        // Drops the blanks that pad the row. On a blank row the search gives npos, and npos + 1
        // wraps to 0, so the result is empty.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // Declared before console, which is built from it: members are constructed in the order they
    // are declared.
    ScriptedTerminal terminal;
    Console console{terminal};
};

struct TypingCase {
    const char* name;
    std::string keys;   // '\b' is Backspace, '\x15' Ctrl-U, '\x17' Ctrl-W, '\r' Enter
    std::string line;   // what readLine returns
    std::string shown;  // row 5 afterwards, prompt included
};

class ReadLineTest : public ConsoleTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(ReadLineTest, ReturnsWhatWasTypedAndShowsIt) {
    console.moveTo(5, 1);
    for (const char c : GetParam().keys) {
        // These two bytes stand for editing keys and are queued as such; all others, Backspace and
        // Enter among them, go through type.
        if (c == '\x15') {
            terminal.key(Key::eraseLine());
        } else if (c == '\x17') {
            terminal.key(Key::eraseWord());
        } else {
            terminal.type(std::string(1, c));
        }
    }
    EXPECT_EQ(console.readLine("Name: "), GetParam().line);
    EXPECT_EQ(row(5), GetParam().shown);
    // Enter moves on to the start of the row below the prompt's row 5.
    EXPECT_EQ(console.screen().cursorRow(), 6);
    EXPECT_EQ(console.screen().cursorColumn(), 1);
    // Nothing is left over, so the line ended at Enter and not before.
    EXPECT_TRUE(terminal.scriptDone());
}

// In controlWStopsAtASeparator the first Ctrl-W takes "lst" and the second "files.", which leaves
// "lists/" for "tag" to follow. Had the dot not parted words, the second would have taken "lists/"
// too.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadLineTest,
    ::testing::Values(
        TypingCase{"plain", "Ada\r", "Ada", "Name: Ada"}, TypingCase{"empty", "\r", "", "Name:"},
        TypingCase{"blanksKept", "  a b  \r", "  a b  ", "Name:   a b"},
        TypingCase{"backspaceEdits", "Adx\ba\r", "Ada", "Name: Ada"},
        TypingCase{"backspaceEmptiesTheLine", "ab\b\b\r", "", "Name:"},
        // Backspace never eats into the prompt.
        TypingCase{"backspaceOnNothing", "\b\b\bok\r", "ok", "Name: ok"},
        TypingCase{"controlBytesAsGlyphs", "a\x1b\x07\r", "a\x1b\x07", "Name: a\x1b\x07"},
        TypingCase{"controlUErasesAll", "C:\\LISTS\\X.LST\x15ok\r", "ok", "Name: ok"},
        TypingCase{"controlUOnNothing", "\x15\x15ok\r", "ok", "Name: ok"},
        // The word and what follows it: blanks, a path's separators.
        TypingCase{"controlWErasesTheLastWord", "the name\x17list\r", "the list", "Name: the list"},
        TypingCase{"controlWTakesTheBlanksAfterTheWord", "the name  \x17\r", "the ", "Name: the"},
        TypingCase{"controlWStopsAtASeparator", "lists/files.lst\x17\x17tag\r", "lists/tag", "Name: lists/tag"},
        TypingCase{"controlWOnNothing", "\x17ok\r", "ok", "Name: ok"},
        TypingCase{"controlWTakesLettersBeyondAscii", "caf\x82 cr\x88me\x17\r", "caf\x82 ", "Name: caf\x82"}),
    test::caseName);

TEST_F(ConsoleTest, OtherKeysAreIgnoredWhileTyping) {
    terminal.type("A").key(Key::other()).type("b").key(Key::other()).type("\r");
    EXPECT_EQ(console.readLine(""), "Ab");
}

TEST_F(ConsoleTest, TypingStopsAtTheLongestLine) {
    // Five characters too many: they are dropped, and the Enter after them still ends the line.
    terminal.type(std::string(Console::maxTypedLength + 5, 'x') + "\r");
    EXPECT_EQ(console.readLine("").size(), Console::maxTypedLength);
}

TEST_F(ConsoleTest, ReadLinePresentsThePromptBeforeWaiting) {
    terminal.type("\r");
    console.readLine("Which? ");
    ASSERT_FALSE(terminal.frames().empty());
    // The first frame already holds the prompt, so it was on the screen before any key was taken.
    EXPECT_EQ(terminal.frames().front().screen.rowText(1).substr(0, 7), "Which? ");
}

TEST_F(ConsoleTest, AskShowsAQuestionMarkAndTrimsTheAnswer) {
    const struct {
        std::string typed, answer;
    } cases[] = {
        {"  a  ", "a"}, {"b", "b"}, {"   ", " "}, {" ", " "}, {"", ""}, {" x y ", "x y"}, {"\t", "\t"},
    };
    // Blanks go from both ends, but an answer of blanks alone shrinks to a single one, so that it
    // differs from a bare Enter. A tab is not trimmed.
    for (const auto& c : cases) {
        // Brings the prompt back to row 1, where each round looks for it.
        console.clearScreen();
        terminal.line(c.typed);
        EXPECT_EQ(console.ask("Choice"), c.answer) << "typed [" << c.typed << "]";
        EXPECT_EQ(console.screen().rowText(1).substr(0, 8), "Choice? ");
    }
}

TEST_F(ConsoleTest, PauseTakesItsSecondsOfTime) {
    console.pause(2);
    EXPECT_EQ(terminal.monotonicMillis(), 2000);
}

// A key pressed during a pause, and what is left of it for the next answer. With seconds at 0 the
// pause has no time limit and waits for the key.
struct PauseKeyCase {
    const char* name;
    int seconds;
    Key key;               // pressed after 700 ms
    std::string nextLine;  // what the next readLine returns, "Z" typed after the key
};

class PauseKeyTest : public ConsoleTest, public ::testing::WithParamInterface<PauseKeyCase> {};

TEST_P(PauseKeyTest, AKeyEndsThePauseAndIsKeptOnlyWhereItStartsTheNextAnswer) {
    terminal.idle(700).key(GetParam().key).type("Z\r");
    console.pause(GetParam().seconds);
    // The pause ended with the key, not after its 2 or 3 seconds.
    EXPECT_EQ(terminal.monotonicMillis(), 700);
    console.moveTo(5, 1);
    // A letter kept from a timed pause comes first, giving "kZ"; a consumed key leaves just "Z".
    EXPECT_EQ(console.readLine("? "), GetParam().nextLine);
    EXPECT_EQ(row(5), "? " + GetParam().nextLine);
    EXPECT_TRUE(terminal.scriptDone());
}

INSTANTIATE_TEST_SUITE_P(Keys, PauseKeyTest,
                         ::testing::Values(PauseKeyCase{"letterTypedAhead", 3, Key::character('k'), "kZ"},
                                           PauseKeyCase{"blankTypedAhead", 2, Key::character(' '), " Z"},
                                           PauseKeyCase{"enterConsumed", 2, Key::enter(), "Z"},
                                           PauseKeyCase{"escapeConsumed", 2, Key::escape(), "Z"},
                                           // Kept, and then ignored as any such key is while typing.
                                           PauseKeyCase{"otherKeyKeptAndIgnored", 2, Key::other(), "Z"},
                                           // A wait for a key consumes the key it waited for.
                                           PauseKeyCase{"pressAKeyConsumesALetter", 0, Key::character('k'), "Z"},
                                           PauseKeyCase{"pressAKeyConsumesEscape", 0, Key::escape(), "Z"}),
                         test::caseName);

TEST_F(ConsoleTest, AKeyTypedAheadEndsTheNextTimedPauseAtOnceAndIsKeptAgain) {
    terminal.idle(100).type("m").type("\r");
    console.pause(2);
    console.pause(2);
    // The first pause ends at 100 ms, when "m" arrives. The second finds it still waiting and
    // takes no time, and readLine then receives it.
    EXPECT_EQ(terminal.monotonicMillis(), 100);
    EXPECT_EQ(console.readLine(""), "m");
}

// Enter and Escape only end the pause they cut short: kept, either would end
// the next timed pause at once, before the user could read it.
TEST_F(ConsoleTest, AKeyThatOnlyEndsATimedPauseLeavesTheNextOneItsFullTime) {
    for (const Key key : {Key::enter(), Key::escape()}) {
        // The clock runs on from one round to the next, so each measures from its own start: 300
        // ms until the key, then the full 3000.
        const Millis start = terminal.monotonicMillis();
        terminal.idle(300).key(key);
        console.pause(2);
        console.pause(3);
        EXPECT_EQ(terminal.monotonicMillis() - start, 3300) << (key == Key::enter() ? "Enter" : "Escape");
    }
}

TEST_F(ConsoleTest, EscapeIsIgnoredWhileTyping) {
    terminal.type("a").key(Key::escape()).type("b\r");
    EXPECT_EQ(console.readLine(""), "ab");
}

TEST_F(ConsoleTest, PauseZeroWaitsForAKeyHoweverLongItTakes) {
    terminal.idle(60'000).type("q").type("\r");
    console.pause(0);
    EXPECT_EQ(terminal.monotonicMillis(), 60'000);
    // The "q" was consumed by the wait, so only Enter is left to read.
    EXPECT_EQ(console.readLine(""), "");
}

TEST_F(ConsoleTest, PausePresentsTheScreenFirst) {
    console.printText("Wait");
    console.pause(2);
    ASSERT_FALSE(terminal.frames().empty());
    EXPECT_EQ(terminal.frames().back().screen.rowText(1).substr(0, 4), "Wait");
    // Time 0 shows that the screen was presented before the two seconds began.
    EXPECT_EQ(terminal.frames().back().at, 0);
}

TEST_F(ConsoleTest, BeepIsSoundedAtTheTimeItIsCalled) {
    console.beep();
    console.pause(2);
    console.beep();
    EXPECT_EQ(terminal.beeps(), (std::vector<Millis>{0, 2000}));
}

TEST_F(ConsoleTest, DateAndTimeHaveTwoDigitFields) {
    std::tm start{};
    // A tm counts years from 1900 and months from 0, so month 0 must come out as 01. With day 2
    // the expected text also fixes the order: month, day, year.
    start.tm_year = 2001 - 1900;
    start.tm_mon = 0;
    start.tm_mday = 2;
    start.tm_hour = 3;
    start.tm_min = 4;
    start.tm_sec = 5;
    terminal.setStartTime(start);
    EXPECT_EQ(console.dateText(), "01-02-2001");
    EXPECT_EQ(console.timeText(), "03:04:05");
}

}  // namespace
}  // namespace kelpin
