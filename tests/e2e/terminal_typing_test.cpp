// Typing ahead through the real program: keys typed faster than the screens
// follow them are answered in order, none lost to a pause.
#include <gtest/gtest.h>

#include <string>

#include "journey.h"
#include "screen_prompts.h"

namespace kelpin::e2e {
namespace {

class TypingAhead : public Journey {
protected:
    // Waits until the tag file holds exactly these lines after its header.
    bool waitForTags(const std::string& lines) {
        return session->waitUntil([&] {
            const std::string tags = dir.readFile("FILES.TAG");
            const auto end = tags.find("\r\n");
            return end != std::string::npos && tags.substr(end + 2) == lines;
        });
    }
    // Waits until the page asks again with nothing typed after the question.
    bool waitForEmptyAnswer() {
        return session->waitUntil([&] {
            const auto question = session->findText(prompt::page);
            return question && session->rowText(question->row).ends_with("?") && session->rowText(23).empty();
        });
    }
};

TEST_F(TypingAhead, TwoTagsTypedAtOnceOnAPageTagBothLinesInOrder) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45)));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    // The m cuts the pause after the l short and starts the next answer.
    session->type("l\rm\r");
    ASSERT_TRUE(waitForTags(numberedLine(12) + "\r\n" + numberedLine(13) + "\r\n")) << dir.readFile("FILES.TAG");
    // The page answers on; once its tag is done, everything before it is shown.
    ASSERT_NO_FATAL_FAILURE(tag("D", numberedLine(4)));
    EXPECT_EQ(session->bellCount(), 0);
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(12) + "\r\n" + numberedLine(13) + "\r\n" + numberedLine(4) + "\r\n");
}

TEST_F(TypingAhead, TagThenSkipTypedAtOnceAtASearchHitAnswersTwoHits) {
    // "number 1" is found on lines 1, 10, 11 and 12.
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(12)));
    ASSERT_NO_FATAL_FAILURE(answer("B", prompt::searchString));
    ASSERT_NO_FATAL_FAILURE(answer("number 1", prompt::hit));
    session->type("t\rs\r");
    // Line 1 tagged, line 10 skipped: the third hit asks.
    ASSERT_TRUE(
        session->waitForText(prompt::found("NUMBER 1", static_cast<std::int64_t>(numberedList(11).size()) + 1, 3)))
        << session->screenText();
    ASSERT_TRUE(session->waitForText(prompt::hit)) << session->screenText();
    EXPECT_EQ(session->rowText(5), numberedLine(11));
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(1) + "\r\n");
    EXPECT_EQ(session->bellCount(), 0);
}

TEST_F(TypingAhead, EnterPressedToEndAPauseIsConsumed) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45)));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    session->type("c\r");
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(23) == numberedLine(3); })) << session->screenText();
    // Kept, the Enter would be an empty answer: a beep.
    session->type("\r");
    ASSERT_TRUE(waitForEmptyAnswer()) << session->screenText();
    ASSERT_NO_FATAL_FAILURE(tag("D", numberedLine(4)));
    EXPECT_EQ(session->bellCount(), 0);
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(3) + "\r\n" + numberedLine(4) + "\r\n");
}

// Escape starts the sequences of the function keys; only a short wait tells
// it apart. The rest of the Up key's sequence (ESC O A, in the cursor key mode
// of many terminals), typed a moment after the Escape, comes
// as two characters of the next answer only if the Escape was decided alone
// by then: with ncurses' default of a second, the three bytes would make one
// Up key, which typing ignores.
TEST_F(TypingAhead, EscapeEndsAPauseBeforeTheNextKeyComes) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45)));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    session->type("c\r");
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(23) == numberedLine(3); })) << session->screenText();
    session->press(SpecialKey::Escape);
    // A moment, far longer than the program needs to decide, far shorter
    // than ncurses' default and than the pause.
    session->waitUntil([] { return false; }, PtySession::Timeout{300});
    session->type("OA");
    ASSERT_TRUE(session->waitUntil([&] {
        const auto question = session->findText(prompt::page);
        return question && session->rowText(question->row).ends_with("? OA");
    })) << session->screenText();
    session->type("\x7f\x7f");
    ASSERT_TRUE(waitForEmptyAnswer()) << session->screenText();
    ASSERT_NO_FATAL_FAILURE(tag("D", numberedLine(4)));
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(3) + "\r\n" + numberedLine(4) + "\r\n");
    EXPECT_EQ(session->bellCount(), 0);
}

// Ctrl-U and Ctrl-W edit an answer as the terminal's own line editing does:
// Ctrl-U takes back all that was typed, Ctrl-W the last word.
TEST_F(TypingAhead, ControlUAndControlWEditTheAnswer) {
    dir.writeFile("files.lst", numberedList(5));
    session = std::make_unique<PtySession>(KELPIN_BINARY, dir.path());
    ASSERT_TRUE(session->waitForText(prompt::listName)) << session->screenText();
    session->type("no such list\x15");
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(9) == prompt::listName; })) << session->screenText();
    session->type("files.tmp\x17");
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(9) == prompt::listNameTyped("files."); }))
        << session->screenText();
    session->type("lst\r");
    ASSERT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
    EXPECT_EQ(session->bellCount(), 0);
}

}  // namespace
}  // namespace kelpin::e2e
