/*
 * Runs the console demo program in a pseudo-terminal and checks what a user would see: text,
 * colours, cursor, typed input, resizing, and the state of the terminal afterwards. Most tests
 * call start(), which launches the demo and waits for its complete first screen, then type or send
 * something and compare rows of the emulated screen. Those that let the demo run to its end use
 * finish() or waitForExit() before looking at the restored terminal. The expected rows and colours
 * repeat what the demo prints, so the two have to change together.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "pty_session.h"
#include "support/case_name.h"
#include "support/temporary_directory.h"

namespace kelpin::e2e {
namespace {

using test::PrintTo;

// Nine characters, 61 dots and ten characters make exactly 80, so the closing bar lands in the
// last column. The demo computes the same number of dots.
const std::string wideLine = "Wide line" + std::string(61, '.') + "column 80|";
// The demo's prompt ends in a blank, but rowText gives a row without its trailing blanks.
const std::string namePrompt = "Your name:";

class ConsoleDemoTest : public ::testing::Test {
protected:
    // Starts the demo and waits until its first screen is drawn to the end:
    // row 22 is drawn last, and the cursor waits behind the prompt.
    void start(const std::map<std::string, std::string>& environment = {}) {
        // A fatal failure in this helper returns only from the helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        session.emplace(KELPIN_CONSOLE_DEMO, directory.path(), environment);
        ASSERT_TRUE(session->waitUntil([&] {
            // The prompt with its blank takes 11 columns, so the cursor waits in column 12.
            // Looking at the cursor too keeps a test from typing while the screen is still being
            // drawn.
            return session->findText("Row 22 is below") && session->rowText(8) == namePrompt &&
                   session->cursor() == Position{8, 12};
        })) << session->screenText();
    }

    // Ends the demo at its closing pause.
    void finish() {
        ASSERT_TRUE(session->waitForText("Press a key to end.")) << session->screenText();
        // Any key ends the pause; the demo then returns from main, which has to show as a normal
        // exit with code 0.
        session->type("x");
        const auto end = session->waitForExit();
        ASSERT_TRUE(end.has_value()) << session->screenText();
        EXPECT_TRUE(end->exited) << "signal " << end->signal;
        EXPECT_EQ(end->code, 0);
    }

    // ncurses sends escapes of its own; the demo's bytes are not among them.
    void expectNoInjectedSequences() {
        const std::string& raw = session->rawOutput();
        // The leading < belongs to the demo's text. It tells these bytes apart from a clear-screen
        // sequence that ncurses may send for itself.
        EXPECT_EQ(raw.find("<\x1b[2J"), std::string::npos);
        EXPECT_EQ(raw.find("\x1b]0;"), std::string::npos);
        EXPECT_EQ(raw.find("PWNED-TITLE\x07"), std::string::npos);
        EXPECT_EQ(raw.find("\x9b"), std::string::npos);  // no glyph drawn here has it in its UTF-8
        EXPECT_TRUE(session->titles().empty());
        EXPECT_EQ(session->bellCount(), 0);
    }

    // After the program ended: the terminal as it was, and the last screen
    // in view in the normal screen, wherever it starts there.
    void expectRestoredWithScreenInView() {
        EXPECT_FALSE(session->alternateScreen());
        EXPECT_TRUE(session->cursorVisible());
        EXPECT_TRUE(session->penIsDefault());
        EXPECT_EQ(session->terminalModeChanges(), "");
        // The rows are compared relative to the first line, since the normal screen may have
        // scrolled. Row 5 of the demo is therefore row + 4, and row 22 is row + 21.
        const auto top = session->findText("Light red line");
        ASSERT_TRUE(top.has_value()) << session->screenText();
        const int row = top->row;
        EXPECT_EQ(session->rowText(row + 1), "Light blue line");
        EXPECT_EQ(session->rowText(row + 4), "Hostile <\u2190[2J\u2190]0;PWNED-TITLE\u2022\u00A2 \u2502\u2588>");
        EXPECT_EQ(session->rowText(row + 5), wideLine);
        EXPECT_EQ(session->rowText(row + 21), "Row 22 is below a 20-row terminal");
        // IBM 12 and 9 in the demo appear as ANSI 9 and 12.
        EXPECT_EQ(session->cellForeground(row, 1), 9);
        EXPECT_EQ(session->cellForeground(row + 1, 1), 12);
        expectNoInjectedSequences();
    }

    // Declared before the session so that it is destroyed after it: the program runs in this
    // directory and must be gone before the directory is.
    test::TemporaryDirectory directory;
    // Empty until a test starts the demo, because the environment and the size have to be chosen
    // before the launch.
    std::optional<PtySession> session;
};

struct ColourRow {
    int row;
    std::string text;
    int ansi;          // on a terminal of 16 colours or more
    int baseWithBold;  // on one of 8: this, in bold
};

// The rows whose text is the same in every locale. Row 5, the line of hostile bytes, is left out
// because its glyphs depend on the encoding. In each entry baseWithBold is the bright index less
// 8, as in 9 and 1.
const ColourRow colourRows[] = {
    {1, "Light red line", 9, 1},
    {2, "Light blue line", 12, 4},
    {3, "Light green line", 10, 2},
    {4, "Yellow line", 11, 3},
    {6, wideLine, 13, 5},
    {8, namePrompt, 14, 6},
    {22, "Row 22 is below a 20-row terminal", 10, 2},
};

struct TerminalKind {
    const char* term;
    bool bright;  // whether it has the bright colours
};

// GoogleTest finds this by argument-dependent lookup and names the terminal in failure messages
// instead of dumping the bytes of the struct.
void PrintTo(const TerminalKind& kind, std::ostream* out) { *out << kind.term; }

class ConsoleDemoColourTest : public ConsoleDemoTest, public ::testing::WithParamInterface<TerminalKind> {};

TEST_P(ConsoleDemoColourTest, LinesShowInTheirColoursOnBlack) {
    ASSERT_NO_FATAL_FAILURE(start({{"TERM", GetParam().term}}));
    for (const ColourRow& line : colourRows) {
        SCOPED_TRACE(line.text);
        EXPECT_EQ(session->rowText(line.row), line.text);
        // These rows are plain ASCII, so the number of bytes is also the last column: 10 for the
        // prompt, 80 for the wide line.
        const int last = static_cast<int>(line.text.size());
        for (int column : {1, last}) {
            // With eight colours a bright colour is the base colour in bold; with more it has its
            // own index and must not be bold. Light red is thus 1 in bold or 9 without.
            EXPECT_EQ(session->cellForeground(line.row, column), GetParam().bright ? line.ansi : line.baseWithBold);
            EXPECT_EQ(session->isBold(line.row, column), !GetParam().bright);
            EXPECT_EQ(session->cellBackground(line.row, column), 0);
        }
    }
}

// Test names may hold only letters, digits and underscores, so a terminal type with a hyphen
// cannot serve as one.
INSTANTIATE_TEST_SUITE_P(Terminals, ConsoleDemoColourTest,
                         ::testing::Values(TerminalKind{"xterm-256color", true}, TerminalKind{"xterm", false}),
                         [](const auto& info) { return info.param.bright ? "colours256" : "colours8"; });

struct LocaleCase {
    const char* locale;
    std::string hostileRow;
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.locale; }

class ConsoleDemoHostileTest : public ConsoleDemoTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(ConsoleDemoHostileTest, FileBytesAreGlyphsAndNeverControlTheTerminal) {
    // LC_ALL overrides LANG and the other locale categories, so a setting inherited from the
    // machine running the test cannot change the result.
    ASSERT_NO_FATAL_FAILURE(start({{"LANG", GetParam().locale}, {"LC_ALL", GetParam().locale}}));
    EXPECT_EQ(session->rowText(5), GetParam().hostileRow);
    // Nothing was cleared, retitled or rung.
    EXPECT_EQ(session->rowText(1), "Light red line");
    EXPECT_EQ(session->rowText(4), "Yellow line");
    expectNoInjectedSequences();
}

// In the C locale the arrow becomes <, the bullet and the cent sign become ? and the full block
// becomes #, while the vertical line keeps its shape. In the name generator, index 1 of "C" is the
// terminating zero, so the look-up stays inside the string.
INSTANTIATE_TEST_SUITE_P(
    Locales, ConsoleDemoHostileTest,
    ::testing::Values(LocaleCase{"C.UTF-8", "Hostile <\u2190[2J\u2190]0;PWNED-TITLE\u2022\u00A2 \u2502\u2588>"},
                      LocaleCase{"C", "Hostile <<[2J<]0;PWNED-TITLE?? \u2502#>"}),
    [](const auto& info) { return std::string(info.param.locale[1] == '.' ? "utf8" : "ascii"); });

// One way of entering a name: keys, press and more are sent in that order, and an absent press or
// empty text sends nothing.
struct TypingCase {
    const char* name;
    std::string keys;                 // typed
    std::optional<SpecialKey> press;  // then pressed
    std::string more;                 // then typed
    std::string echoed;
};

class ConsoleDemoTypingTest : public ConsoleDemoTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(ConsoleDemoTypingTest, TheTypedNameIsEchoedBack) {
    ASSERT_NO_FATAL_FAILURE(start());
    session->type(GetParam().keys);
    if (GetParam().press) session->press(*GetParam().press);
    session->type(GetParam().more);
    ASSERT_TRUE(session->waitForText("Hello, ")) << session->screenText();
    // After an empty name only the prompt is left, and its own blank counts as trailing, so the
    // separating blank is expected only when something was typed.
    EXPECT_EQ(session->rowText(8),
              std::string("Your name:") + (GetParam().echoed.empty() ? "" : " ") + GetParam().echoed);
    EXPECT_EQ(session->rowText(9), "Hello, " + GetParam().echoed + "!");
    ASSERT_NO_FATAL_FAILURE(finish());
}

// Some literals are split because a hex escape takes in every hex digit that follows: "\x7fa"
// would be read as one escape, not as a delete and an a. Cases of ignored keys put the key in the
// middle of the name, so a stray character or a lost letter would both show.
INSTANTIATE_TEST_SUITE_P(Keys, ConsoleDemoTypingTest,
                         ::testing::Values(TypingCase{"plain", "Ada\r", {}, "", "Ada"},
                                           TypingCase{"lineFeedEnds", "Ada\n", {}, "", "Ada"},
                                           TypingCase{"empty", "\r", {}, "", ""},
                                           TypingCase{"delete",
                                                      "Adx\x7f"
                                                      "a\r",
                                                      {},
                                                      "",
                                                      "Ada"},
                                           TypingCase{"controlH",
                                                      "Adx\b"
                                                      "a\r",
                                                      {},
                                                      "",
                                                      "Ada"},
                                           TypingCase{"backspaceKey", "Adx", SpecialKey::Backspace, "a\r", "Ada"},
                                           TypingCase{"enterKey", "Ada", SpecialKey::Enter, "", "Ada"},
                                           TypingCase{"accentedLetter", "Ren\xc3\xa9\r", {}, "", "Ren\u00e9"},
                                           TypingCase{"blockGlyph", "a\xe2\x96\x88\r", {}, "", "a\u2588"},
                                           TypingCase{"controlKeyIgnored",
                                                      "A\x01"
                                                      "d\x02"
                                                      "a\r",
                                                      {},
                                                      "",
                                                      "Ada"},
                                           TypingCase{"characterWithoutGlyphIgnored",
                                                      "A\xe4\xb8\xad"
                                                      "da\r",
                                                      {},
                                                      "",
                                                      "Ada"},
                                           TypingCase{"arrowKeyIgnored", "A", SpecialKey::Up, "da\r", "Ada"},
                                           TypingCase{"homeKeyIgnored", "A", SpecialKey::Home, "da\r", "Ada"},
                                           TypingCase{"deleteKeyIgnored", "A", SpecialKey::Delete, "da\r", "Ada"},
                                           TypingCase{"functionKeyIgnored", "A", SpecialKey::F1, "da\r", "Ada"},
                                           TypingCase{"tabIgnored", "A", SpecialKey::Tab, "da\r", "Ada"}),
                         test::caseName);

TEST_F(ConsoleDemoTest, BackspaceTakesBackTheEchoedCharacter) {
    ASSERT_NO_FATAL_FAILURE(start());
    session->type("Adx");
    // Waits for the echo before the backspace, so that the x is known to have been on the screen
    // and its removal is really seen.
    ASSERT_TRUE(session->waitForText("Your name: Adx")) << session->screenText();
    session->type("\x7f");
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(8) == "Your name: Ad"; })) << session->screenText();
    // Eleven columns of prompt and the two letters left put the cursor in column 14.
    EXPECT_EQ(session->cursor(), (Position{8, 14}));
}

TEST_F(ConsoleDemoTest, EndingLeavesTheTerminalSaneAndTheLastScreenInView) {
    ASSERT_NO_FATAL_FAILURE(start());
    session->type("Ada\r");
    ASSERT_NO_FATAL_FAILURE(finish());
    expectRestoredWithScreenInView();
    const auto greeting = session->findText("Hello, Ada!");
    ASSERT_TRUE(greeting.has_value()) << session->screenText();
    // The demo sets IBM colour 11 before it reads the name and does not change it again, so the
    // greeting has that colour too, which is ANSI 14.
    EXPECT_EQ(session->cellForeground(greeting->row, 1), 14);
}

// An interrupt typed as a key or sent as a signal. The demo returns 128 plus the signal number, so
// SIGINT (2) gives 130, SIGTERM (15) gives 143 and SIGHUP (1) gives 129.
struct InterruptCase {
    const char* name;
    std::string keys;  // typed, when not empty
    int signal;        // otherwise sent
    int exitCode;
};

class ConsoleDemoInterruptTest : public ConsoleDemoTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(ConsoleDemoInterruptTest, EndsAtOnceWithTheTerminalRestored) {
    ASSERT_NO_FATAL_FAILURE(start());
    if (!GetParam().keys.empty()) {
        session->type(GetParam().keys);
    } else {
        session->sendSignal(GetParam().signal);
    }
    const auto end = session->waitForExit();
    ASSERT_TRUE(end.has_value()) << session->screenText();
    // The demo has to exit by itself: a process killed by the signal would have had no chance to
    // restore the terminal.
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->code, GetParam().exitCode);
    expectRestoredWithScreenInView();
}

INSTANTIATE_TEST_SUITE_P(Signals, ConsoleDemoInterruptTest,
                         ::testing::Values(InterruptCase{"controlC", "\x03", 0, 130},
                                           InterruptCase{"sigterm", "", SIGTERM, 143},
                                           InterruptCase{"sighup", "", SIGHUP, 129}),
                         test::caseName);

TEST_F(ConsoleDemoTest, AResizeBelowTheSmallestSizeShowsTheNoticeAndBackRedrawsEverything) {
    ASSERT_NO_FATAL_FAILURE(start());
    session->type("Ad");
    ASSERT_TRUE(session->waitForText("Your name: Ad")) << session->screenText();
    session->resize(20, 60);
    ASSERT_TRUE(session->waitUntil([&] {
        // resize takes rows before columns, while the notice names columns first. The first part
        // is 54 characters long, and the size would not fit behind it in 60 columns, so it wraps
        // to the second row.
        return session->rowText(1) == "kelpin needs a terminal of at least 80x24; this one is" &&
               session->rowText(2) == "60x20. Please make it larger.";
    })) << session->screenText();
    EXPECT_EQ(session->findText("Light red line"), std::nullopt);

    // Row 22 was already sent once at the start, so only output after this mark can prove that the
    // screen was drawn again.
    const std::size_t mark = session->rawOutput().size();
    session->resize(25, 80);
    ASSERT_TRUE(session->waitUntil([&] {
        return session->rawOutput().find("Row 22", mark) != std::string::npos && session->cursor() == Position{8, 14};
    })) << session->screenText();
    for (const ColourRow& line : colourRows) {
        // The prompt row also holds the two letters typed before the resize; the redraw must bring
        // them back with the rest.
        EXPECT_EQ(session->rowText(line.row), line.row == 8 ? line.text + " Ad" : line.text);
        EXPECT_EQ(session->cellForeground(line.row, 1), line.ansi) << line.text;
    }
    // Typing goes on where it was.
    session->type("a\r");
    EXPECT_TRUE(session->waitForText("Hello, Ada!")) << session->screenText();
}

// The most common size: one row short of the screen, which loses row 25 only.
TEST_F(ConsoleDemoTest, ATerminalOf24RowsShowsTheRowsAboveTheLast) {
    // Launched directly, since start() has no parameter for the size.
    session.emplace(KELPIN_CONSOLE_DEMO, directory.path(), std::map<std::string, std::string>{}, 24, 80);
    ASSERT_TRUE(session->waitUntil([&] {
        return session->findText("Row 22 is below") && session->cursor() == Position{8, 12};
    })) << session->screenText();
    for (const ColourRow& line : colourRows) EXPECT_EQ(session->rowText(line.row), line.text);
    EXPECT_EQ(session->findText("kelpin needs"), std::nullopt);
    session->type("Ada\r");
    EXPECT_TRUE(session->waitForText("Hello, Ada!")) << session->screenText();
}

TEST_F(ConsoleDemoTest, AnUnknownTerminalTypeEndsWithAMessage) {
    // start() would wait for a first screen that never comes, so the session is made here and the
    // test goes straight to the exit.
    session.emplace(KELPIN_CONSOLE_DEMO, directory.path(),
                    std::map<std::string, std::string>{{"TERM", "kelpin-no-such-terminal"}});
    const auto end = session->waitForExit();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->code, 1);
    EXPECT_TRUE(session->findText("cannot drive the terminal of type \"kelpin-no-such-terminal\""))
        << session->screenText();
    EXPECT_EQ(session->terminalModeChanges(), "");
}

// Without a terminal at all: no controlling terminal, standard input from
// /dev/null, output into a pipe.
TEST(ConsoleDemoWithoutTerminal, EndsWithAMessage) {
    int errors[2];
    ASSERT_EQ(pipe(errors), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A new session has no controlling terminal, so the demo cannot reach the one the tests
        // may run in through /dev/tty either.
        setsid();
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(errors[1], STDERR_FILENO);
        close(errors[0]);
        // The argument list of execl is variadic, so its end has to be a null of pointer type.
        execl(KELPIN_CONSOLE_DEMO, KELPIN_CONSOLE_DEMO, static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves without running the exit handlers or
        // flushing the buffers copied from the test process, and 127 cannot be mistaken for the
        // expected 1.
        _exit(127);
    }
    // As long as the parent held this write end, the read loop below would never see the end of
    // the pipe.
    close(errors[1]);
    std::string message;
    char buffer[512];
    for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(got));
    close(errors[0]);
    int status = 0;
    // Waits only after the pipe is drained, so a long message cannot block the child while the
    // parent waits for it.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(message.find("needs a terminal"), std::string::npos) << message;
}

}  // namespace
}  // namespace kelpin::e2e
