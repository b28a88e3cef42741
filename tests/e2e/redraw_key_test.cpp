// Ctrl-L after another program wrote over the screen (a wall message, say)
// draws the whole screen again, at a prompt and during a timed pause alike.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>

#include "journey.h"
#include "screen_prompts.h"

namespace kelpin::e2e {
namespace {

// What a message from outside leaves: the screen cleared, text, a colour and
// the cursor elsewhere.
const std::string scribble =
    "\x1b[0m\x1b[2J\x1b[H\r\nBroadcast message from someone@somewhere: going down\r\n\x1b[12;30H\x1b[41mXXXX";

class RedrawKey : public Journey {
protected:
    // Every cell's glyph and colours, and the cursor.
    std::string snapshot() const {
        std::string cells;
        for (int row = 1; row <= session->rows(); ++row) {
            for (int column = 1; column <= session->columns(); ++column) {
                cells += session->cellText(row, column);
                cells += std::to_string(session->cellForeground(row, column).value_or(-1)) + "/" +
                         std::to_string(session->cellBackground(row, column).value_or(-1)) + " ";
            }
            cells += "\n";
        }
        const Position cursor = session->cursor();
        return cells + "cursor " + std::to_string(cursor.row) + "," + std::to_string(cursor.column);
    }
    // The screen once the program's output has been quiet for a while: the
    // text awaited may arrive before the rest of its frame.
    std::string settledSnapshot() const {
        using namespace std::chrono_literals;
        std::string last = snapshot();
        auto changed = std::chrono::steady_clock::now();
        session->waitUntil([&] {
            std::string now = snapshot();
            if (now != last) {
                last = std::move(now);
                changed = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - changed >= 200ms;
        });
        return last;
    }
    // Writes on the program's terminal as another program would, then
    // presses Ctrl-L and checks the screen is back as it was.
    void scribbleThenRedraw() {
        const std::string before = settledSnapshot();
        const int terminal = ::open(("/proc/" + std::to_string(session->pid()) + "/fd/1").c_str(), O_WRONLY);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(::write(terminal, scribble.data(), scribble.size()), static_cast<ssize_t>(scribble.size()));
        ::close(terminal);
        ASSERT_TRUE(session->waitForText("Broadcast message")) << session->screenText();
        session->type("\f");
        EXPECT_TRUE(session->waitUntil([&] { return snapshot() == before; })) << session->screenText();
    }
};

TEST_F(RedrawKey, AtTheMainMenuPrompt) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45)));
    ASSERT_NO_FATAL_FAILURE(scribbleThenRedraw());
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

// Ctrl-L is no key of an answer: the letter typed after it still tags.
TEST_F(RedrawKey, AtAPageQuestion) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45)));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    session->type("b");
    ASSERT_TRUE(session->waitUntil([&] { return session->findText(prompt::page + "? b").has_value(); }));
    ASSERT_NO_FATAL_FAILURE(scribbleThenRedraw());
    ASSERT_NO_FATAL_FAILURE(
        tag("\x7f"
            "c",
            numberedLine(3)));
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(3) + "\r\n");
}

// The tag's pause goes on after the redraw: Ctrl-L neither ends it nor
// starts the next answer.
TEST_F(RedrawKey, DuringTheTagsPause) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45)));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    session->type("c\r");
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(23) == numberedLine(3); })) << session->screenText();
    ASSERT_NO_FATAL_FAILURE(scribbleThenRedraw());
    EXPECT_EQ(session->rowText(23), numberedLine(3));
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(23).empty(); })) << session->screenText();
    ASSERT_NO_FATAL_FAILURE(tag("D", numberedLine(4)));
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(3) + "\r\n" + numberedLine(4) + "\r\n");
    EXPECT_EQ(session->bellCount(), 0);
}

}  // namespace
}  // namespace kelpin::e2e
