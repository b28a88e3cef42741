#pragma once

// End-to-end sessions: a program runs in a pseudo-terminal of its own, and
// everything it writes goes through a terminal emulator (libvterm), so a test
// sees the screen as a user would: text, colours, cursor, alternate screen,
// window title, bell, and the terminal modes left behind.
//
// How a journey test is written:
//
//     test::TemporaryDirectory dir;                  // every test its own files
//     dir.writeFile("FILES.LST", "A.ZIP  first\r\n");
//     PtySession session(KELPIN_BINARY, dir.path()); // TERM=xterm-256color, C.UTF-8, 25x80
//     ASSERT_TRUE(session.waitForText(prompt::listName)) << session.screenText();
//     session.type("FILES.LST\r");                   // "\r" Enter, "\x7f" Backspace, "\x03" Ctrl-C
//     session.press(SpecialKey::Up);                 // as the terminal encodes it
//     ASSERT_TRUE(session.waitForText(prompt::mainMenu)) << session.screenText();
//     EXPECT_EQ(session.cellForeground(3, 1), ansi::brightRed); // IBM light red (12), ansi_colours.h
//     session.type("F\r");
//     const auto end = session.waitForExit();
//     ASSERT_TRUE(end && end->exited);
//     EXPECT_EQ(end->code, 0);
//     EXPECT_EQ(session.terminalModeChanges(), "");  // echo, line mode, ... as before
//
// Rows and columns are 1-based. Nothing here measures time: every wait pumps
// the program's output into the emulator until its condition holds or a
// generous timeout passes (slow CI machines), and then reports which. Wait
// for the last thing a screen draws before asserting on the rest of it.
// Works without a controlling terminal and without standard input.

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelpin::e2e {

struct ExitStatus {
    bool exited = false;  // through exit() or a return from main
    int code = -1;        // its exit code
    int signal = 0;       // otherwise the signal that killed it
};

// Keys that send escape sequences; the emulator encodes them as a terminal
// would in the mode the program has put it in (keypad, cursor keys).
enum class SpecialKey {
    Enter,
    Tab,
    Backspace,
    Escape,
    Up,
    Down,
    Left,
    Right,
    Insert,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

struct Position {
    int row;
    int column;
    bool operator==(const Position&) const = default;
};

// How the program is started. The child always begins with every signal at
// its default disposition, as a user's shell leaves them (a test runner may
// ignore SIGPIPE or SIGXFSZ).
struct Launch {
    std::vector<std::string> arguments;  // after the program's name
    // The environment is this process's with TERM=xterm-256color,
    // LANG=LC_ALL=C.UTF-8 and without LINES and COLUMNS; these override any.
    std::map<std::string, std::string> environment;
    // Variables taken out of that environment altogether.
    std::vector<std::string> unsetVariables;
    int rows = 25;
    int columns = 80;
    // setrlimit(resource, {soft, hard}) in the child, as `ulimit` would.
    std::vector<std::pair<int, rlim_t>> limits;
    // The signal mask the program inherits (empty by default).
    std::vector<int> blockedSignals;
    // false: a session of its own without a controlling terminal (as under
    // setsid), the pseudo-terminal still its standard input, output and error.
    bool controllingTerminal = true;
};

// The environment a program under test starts with: this process's, with
// TERM=xterm-256color, LANG=LC_ALL=C.UTF-8 and without LINES and COLUMNS,
// then the overrides, without the variables named in unset; as NAME=VALUE
// entries.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& overrides,
                                          const std::vector<std::string>& unset = {});

class PtySession {
public:
    using Timeout = std::chrono::milliseconds;
    static constexpr Timeout defaultTimeout{10'000};

    PtySession(const std::string& binary, const std::string& workingDirectory, const Launch& launch);

    // Starts the binary in the working directory on a terminal of that size.
    PtySession(const std::string& binary, const std::string& workingDirectory,
               const std::map<std::string, std::string>& environment = {}, int rows = 25, int columns = 80);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Sends the bytes as typed keys.
    void type(std::string_view keys);
    void press(SpecialKey key);
    // Whether the text shows within one row of the screen before the timeout.
    bool waitForText(std::string_view text, Timeout timeout = defaultTimeout);
    bool waitUntil(const std::function<bool()>& condition, Timeout timeout = defaultTimeout);
    // How the program ended, once it has and its output is read to the end;
    // nothing if it is still running after the timeout.
    std::optional<ExitStatus> waitForExit(Timeout timeout = defaultTimeout);
    // How the program ended, waited for without reading a byte of its output,
    // as a terminal that has stopped reading; nothing if it is still running
    // after the timeout. waitForExit reads the rest afterwards.
    std::optional<ExitStatus> waitForExitWithoutReading(Timeout timeout);

    // The screen as it stands.
    std::string rowText(int row) const;  // UTF-8, trailing blanks dropped
    std::string screenText() const;      // every row, numbered, for failure messages
    std::optional<Position> findText(std::string_view text) const;
    std::string cellText(int row, int column) const;  // the glyph, UTF-8
    // ANSI palette index (0-15, more on 256 colours); nothing for the
    // terminal's default colour or an RGB colour outside the palette.
    std::optional<int> cellForeground(int row, int column) const;
    std::optional<int> cellBackground(int row, int column) const;
    bool isBold(int row, int column) const;
    Position cursor() const;
    bool cursorVisible() const { return cursorVisible_; }
    bool alternateScreen() const { return alternateScreen_; }
    // Whether output now goes out without colour or attributes (SGR 0).
    bool penIsDefault() const;
    int bellCount() const { return bells_; }
    // Every window title the program set.
    const std::vector<std::string>& titles() const { return titles_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // Every byte the program wrote, as received.
    const std::string& rawOutput() const { return raw_; }

    // Resizes the terminal; the program gets SIGWINCH.
    void resize(int rows, int columns);
    void sendSignal(int signal);
    // Closes the terminal's other side, as when a terminal window is closed
    // or a modem line drops: the program's terminal hangs up (with SIGHUP
    // where it is the controlling terminal). Nothing can be typed or read
    // after; waitForExit still tells how the program ended.
    void hangUp();
    pid_t pid() const { return pid_; }

    // The pseudo-terminal's modes now, and which of echo, line mode, signal
    // keys and CR/NL translation differ from those it started with ("" when
    // none does): a program that ended must leave them as it found them.
    termios terminalModes() const;
    std::string terminalModeChanges() const;

private:
    // Reads what the program wrote, waiting up to `wait` for the first bytes.
    void pump(Timeout wait);
    // Takes the exit status if the program has ended.
    void reap();
    void feed(const char* bytes, std::size_t length);
    // Sends what the emulator has to say (key sequences, replies to queries).
    void sendEmulatorOutput();
    VTermScreenCell cellAt(int row, int column) const;

    friend struct EmulatorCallbacks;

    pid_t pid_ = -1;
    int master_ = -1;
    std::optional<ExitStatus> exitStatus_;
    bool outputClosed_ = false;
    termios initialModes_{};
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermState* state_ = nullptr;
    int rows_;
    int columns_;
    std::string raw_;
    bool cursorVisible_ = true;
    bool alternateScreen_ = false;
    int bells_ = 0;
    std::vector<std::string> titles_;
};

}  // namespace kelpin::e2e
