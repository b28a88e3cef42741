/*
 * Runs a program on a pseudo-terminal and plays the terminal for it, so that a test can type, read
 * the screen and see how the program ended. Output goes from pump to feed, which keeps the raw
 * bytes and hands them to a libvterm emulator; the emulator's replies and encoded keys go back
 * through type. No thread works in the background: output moves only while a call pumps, so the
 * screen queries show the state as of the last pump. The end has two parts, outputClosed_ and
 * exitStatus_, which arrive independently. Rows and columns count from 1.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "console/utf8.h"

extern char** environ;

namespace kelpin::e2e {

// Builds "name=value" entries from the caller's own environment. Later steps win: fixed values,
// then overrides, then removals, so a name that is both overridden and unset ends up absent.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& overrides,
                                          const std::vector<std::string>& unset) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Splits at the first equals sign, so "A=b=c" gives the name A and the value "b=c".
        const auto equals = text.find('=');
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // A fixed size would override the terminal's own.
    variables.erase("LINES");
    variables.erase("COLUMNS");
    // A fixed terminal type and UTF-8 locale keep the program's output independent of the machine
    // the tests run on.
    variables["TERM"] = "xterm-256color";
    variables["LANG"] = "C.UTF-8";
    variables["LC_ALL"] = "C.UTF-8";
    for (const auto& [name, value] : overrides) variables[name] = value;
    for (const std::string& name : unset) variables.erase(name);
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
    return entries;
}

namespace {

using Clock = std::chrono::steady_clock;

// A cell's text as UTF-8, a blank for a cell never written.
void appendCellText(std::string& text, const VTermScreenCell& cell) {
    if (cell.chars[0] == 0) {
        text.push_back(' ');
        return;
    }
    // A cell holds a base character and its combining marks. The list ends with 0 only when the
    // array is not full, so both bounds are needed.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) appendUtf8(text, cell.chars[i]);
}

// Gives nullopt for a default colour, and also for an RGB colour that matches none of the first 16
// palette entries. An indexed colour is returned as it is and may exceed 15. If two entries share
// an RGB value, the lower index wins.
std::optional<int> paletteIndex(const VTermState* state, const VTermColor& colour) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return std::nullopt;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    for (int index = 0; index < 16; ++index) {
        VTermColor entry{};
        vterm_state_get_palette_color(state, index, &entry);
        if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green &&
            entry.rgb.blue == colour.rgb.blue) {
            return index;
        }
    }
    return std::nullopt;
}

// Runs in the forked child only. _exit skips the exit handlers and stdio buffers copied from the
// test process, which would otherwise run or be flushed twice. Once standard error is the
// pseudo-terminal, the message appears in the session's raw output.
[[noreturn]] void failInChild(const char* what) {
    const std::string message = std::string("pty session: ") + what + ": " + std::strerror(errno) + "\n";
    (void)!write(STDERR_FILENO, message.data(), message.size());
    _exit(127);
}

}  // namespace

// libvterm reports properties and the bell through C callbacks.
struct EmulatorCallbacks {
    // Called by libvterm while it interprets output. user is the session's address as registered
    // in the constructor, so the session must stay at that address for as long as the emulator
    // lives. Returning 1 marks the property as handled.
    static int setTermProp(VTermProp property, VTermValue* value, void* user) {
        auto& session = *static_cast<PtySession*>(user);
        switch (property) {
        case VTERM_PROP_CURSORVISIBLE: session.cursorVisible_ = value->boolean != 0; break;
        case VTERM_PROP_ALTSCREEN: session.alternateScreen_ = value->boolean != 0; break;
        // Titles are collected in order, not replaced, so a test can see earlier ones too.
        case VTERM_PROP_TITLE: session.titles_.emplace_back(value->string ? value->string : ""); break;
        default: break;
        }
        return 1;
    }
    static int bell(void* user) {
        ++static_cast<PtySession*>(user)->bells_;
        return 1;
    }
};

namespace {

Launch launchOf(const std::map<std::string, std::string>& environment, int rows, int columns) {
    Launch launch;
    launch.environment = environment;
    launch.rows = rows;
    launch.columns = columns;
    return launch;
}

}  // namespace

PtySession::PtySession(const std::string& binary, const std::string& workingDirectory,
                       const std::map<std::string, std::string>& environment, int rows, int columns)
    : PtySession(binary, workingDirectory, launchOf(environment, rows, columns)) {}

PtySession::PtySession(const std::string& binary, const std::string& workingDirectory, const Launch& launch)
    : rows_(launch.rows), columns_(launch.columns) {
    const int rows = launch.rows;
    const int columns = launch.columns;
    // The strings are complete before pointers to them are collected: growing either vector
    // afterwards could move the strings and leave envp or argv dangling. All of this happens
    // before fork, so the child finds it ready.
    std::vector<std::string> variables = childEnvironment(launch.environment, launch.unsetVariables);
    std::vector<char*> envp;
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{binary};
    words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string& program = words.front();

    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    }
    // Taken before the program exists, so these are the untouched modes that terminalModeChanges
    // compares with.
    tcgetattr(slave, &initialModes_);

    pid_ = fork();
    if (pid_ < 0) {
        // The destructor does not run when the constructor throws, so both descriptors are closed
        // here.
        close(master_);
        close(slave);
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (pid_ == 0) {
        close(master_);
        // A session of its own with the pseudo-terminal as standard input,
        // output and error, and as controlling terminal unless told not.
        if (launch.controllingTerminal) {
            if (login_tty(slave) != 0) failInChild("login_tty");
        } else {
            // The new session has no controlling terminal, and dup2 does not give it one; the
            // program still gets the pseudo-terminal as its three standard descriptors.
            if (setsid() < 0) failInChild("setsid");
            for (int fd = 0; fd < 3; ++fd) {
                if (dup2(slave, fd) < 0) failInChild("dup2");
            }
            if (slave > 2) close(slave);
        }
        // Only standard input, output and error, as a shell starts it: a
        // descriptor the test runner left open would count against a limit.
        closefrom(3);
        // Ignored signals and the signal mask survive execve, so both are set afresh; otherwise
        // the program would inherit whatever the test runner ignores or blocks. SIGKILL and
        // SIGSTOP cannot be changed.
        for (int signal = 1; signal < NSIG; ++signal) {
            if (signal != SIGKILL && signal != SIGSTOP) ::signal(signal, SIG_DFL);
        }
        sigset_t mask;
        sigemptyset(&mask);
        for (const int signal : launch.blockedSignals) sigaddset(&mask, signal);
        sigprocmask(SIG_SETMASK, &mask, nullptr);
        for (const auto& [resource, value] : launch.limits) {
            // Soft and hard limit are equal, so an unprivileged program cannot raise its limit
            // again.
            const rlimit limit{value, value};
            if (setrlimit(resource, &limit) != 0) failInChild("setrlimit");
        }
        // Comes before execve, so a relative binary path is resolved against the working
        // directory. execve does not search PATH.
        if (chdir(workingDirectory.c_str()) != 0) failInChild(workingDirectory.c_str());
        execve(program.c_str(), argv.data(), envp.data());
        failInChild(program.c_str());
    }
    // The parent must not keep this side open: pump recognises the end of output by every copy
    // being closed.
    close(slave);
    // Non-blocking, so pump can read until nothing is left and type can notice a full input buffer
    // instead of hanging.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);

    vterm_ = vterm_new(rows, columns);
    vterm_set_utf8(vterm_, 1);
    state_ = vterm_obtain_state(vterm_);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    // Static because libvterm keeps the pointer rather than a copy. The callbacks are registered
    // before the reset, so that property changes made by the reset reach the session as well.
    static const VTermScreenCallbacks callbacks = {
        nullptr, nullptr, nullptr, EmulatorCallbacks::setTermProp, EmulatorCallbacks::bell, nullptr, nullptr, nullptr,
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
    // Once the exit status has been collected, the process number may belong to another process,
    // so the kill is only for a program not yet reaped. SIGKILL cannot be caught or ignored, so
    // the wait that follows can block.
    if (!exitStatus_) {
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (master_ >= 0) close(master_);
    vterm_free(vterm_);
}

// Writes all the keys, however many partial writes that takes. If the program is itself stuck
// writing output, it cannot read; pumping between attempts breaks that deadlock. There is no time
// limit here.
void PtySession::type(std::string_view keys) {
    while (!keys.empty()) {
        const ssize_t written = write(master_, keys.data(), keys.size());
        if (written > 0) {
            keys.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The program is not reading; keep its output flowing meanwhile.
            pump(Timeout{10});
        } else {
            throw std::runtime_error(std::string("typing into the terminal: ") + std::strerror(errno));
        }
    }
}

// Waits at most the given time for the first output, then reads all that is there. poll also
// reports a hang-up without being asked, so a closed terminal reaches the read below and is
// noticed.
void PtySession::pump(Timeout wait) {
    if (outputClosed_) return;
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got > 0) {
            feed(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // EIO (or end of file): every copy of the terminal's other side is
        // closed, so the program and its children are gone.
        if (got == 0 || errno != EAGAIN) outputClosed_ = true;
        return;
    }
}

// Lets the emulator encode the key, because the bytes depend on modes the program has set: Up is
// ESC [ A normally and ESC O A in application cursor mode.
void PtySession::press(SpecialKey key) {
    // Indexed by SpecialKey, so the order must match the enumerators before F1. Function keys are
    // computed instead: F1 gives 0 + 1, which is function key 1.
    static constexpr VTermKey keys[] = {
        VTERM_KEY_ENTER, VTERM_KEY_TAB,  VTERM_KEY_BACKSPACE, VTERM_KEY_ESCAPE,   VTERM_KEY_UP,
        VTERM_KEY_DOWN,  VTERM_KEY_LEFT, VTERM_KEY_RIGHT,     VTERM_KEY_INS,      VTERM_KEY_DEL,
        VTERM_KEY_HOME,  VTERM_KEY_END,  VTERM_KEY_PAGEUP,    VTERM_KEY_PAGEDOWN,
    };
    const auto index = static_cast<int>(key);
    const int firstFunctionKey = static_cast<int>(SpecialKey::F1);
    const auto code = index < firstFunctionKey
                          ? keys[index]
                          : static_cast<VTermKey>(VTERM_KEY_FUNCTION(index - firstFunctionKey + 1));
    vterm_keyboard_key(vterm_, code, VTERM_MOD_NONE);
    sendEmulatorOutput();
}

void PtySession::feed(const char* bytes, std::size_t length) {
    raw_.append(bytes, length);
    vterm_input_write(vterm_, bytes, length);
    // Replies to queries (cursor reports and the like) go back as input.
    sendEmulatorOutput();
}

void PtySession::sendEmulatorOutput() {
    char buffer[256];
    while (std::size_t size = vterm_output_read(vterm_, buffer, sizeof buffer)) type(std::string_view(buffer, size));
}

// Checks the condition before any waiting. Each pump lasts at most 50 units of Timeout, so
// conditions that do not depend on output, such as a file appearing, are also rechecked regularly.
// Once the output has ended, it gives up without using the rest of the timeout.
bool PtySession::waitUntil(const std::function<bool()>& condition, Timeout timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        const auto left = std::chrono::duration_cast<Timeout>(deadline - Clock::now());
        // With the program's output at its end, the screen cannot change.
        if (left <= Timeout::zero() || outputClosed_) return condition();
        pump(std::min(left, Timeout{50}));
    }
    return true;
}

bool PtySession::waitForText(std::string_view text, Timeout timeout) {
    return waitUntil([&] { return findText(text).has_value(); }, timeout);
}

// Needs both the exit status and the end of output, so on success the screen and raw output are
// complete. A surviving child that holds the terminal open therefore leads to nullopt, even if the
// program itself has ended.
std::optional<ExitStatus> PtySession::waitForExit(Timeout timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        reap();
        if (exitStatus_ && outputClosed_) return exitStatus_;
        if (Clock::now() >= deadline) return std::nullopt;
        if (outputClosed_) {
            // pump returns at once when the output is closed, so without this sleep the loop would
            // spin.
            usleep(10'000);
        } else {
            pump(Timeout{20});
        }
    }
}

// Collects the status at most once, since waitpid hands it out only once. An exit with code 143
// gives exited true and code 143; a death by SIGTERM gives exited false and signal 15.
void PtySession::reap() {
    if (exitStatus_) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return;
    ExitStatus end;
    end.exited = WIFEXITED(status);
    if (end.exited) end.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    exitStatus_ = end;
}

// Never pumps, so output stays unread in the terminal, as with a terminal that has stopped
// reading. The last reap follows the last sleep, so an exit during that sleep still counts.
std::optional<ExitStatus> PtySession::waitForExitWithoutReading(Timeout timeout) {
    const auto deadline = Clock::now() + timeout;
    for (reap(); !exitStatus_ && Clock::now() < deadline; reap()) usleep(2'000);
    return exitStatus_;
}

std::string PtySession::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) {
        const VTermScreenCell cell = cellAt(row, column);
        appendCellText(text, cell);
        // A double-width character also occupies the next cell, which holds no text of its own.
        if (cell.width == 2) ++column;
    }
    // In a blank row nothing is found, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string PtySession::screenText() const {
    std::string text = "\n";
    for (int row = 1; row <= rows_; ++row) {
        char number[16];
        std::snprintf(number, sizeof number, "%2d|", row);
        text += number + rowText(row) + "\n";
    }
    return text;
}

// Finds the topmost match, leftmost in its row. Text that wraps onto another row is not found, nor
// are blanks at the end of a row, which rowText removes. In "│ A" the letter is at byte 4, but
// only two characters start before it, so its column is 3.
std::optional<Position> PtySession::findText(std::string_view text) const {
    for (int row = 1; row <= rows_; ++row) {
        const std::string line = rowText(row);
        const auto at = line.find(text);
        if (at == std::string::npos) continue;
        // Columns count characters, not the bytes of their UTF-8.
        const int column = 1 + static_cast<int>(std::count_if(line.begin(), line.begin() + static_cast<long>(at),
                                                              [](char c) { return (c & 0xC0) != 0x80; }));
        return Position{row, column};
    }
    return std::nullopt;
}

VTermScreenCell PtySession::cellAt(int row, int column) const {
    // Starts zeroed, so a position outside the screen reads as a blank. Position (1, 1) here is
    // (0, 0) for libvterm.
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
}

std::string PtySession::cellText(int row, int column) const {
    std::string text;
    appendCellText(text, cellAt(row, column));
    return text;
}

std::optional<int> PtySession::cellForeground(int row, int column) const {
    return paletteIndex(state_, cellAt(row, column).fg);
}

std::optional<int> PtySession::cellBackground(int row, int column) const {
    return paletteIndex(state_, cellAt(row, column).bg);
}

bool PtySession::isBold(int row, int column) const { return cellAt(row, column).attrs.bold != 0; }

Position PtySession::cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(state_, &position);
    return {position.row + 1, position.col + 1};
}

// Looks at the attributes the next character would get, not at any cell, which shows whether the
// program reset its colours and styles.
bool PtySession::penIsDefault() const {
    VTermValue value{};
    vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &value);
    // value is reused by the next query, so each result is taken before it is overwritten.
    const bool foreground = VTERM_COLOR_IS_DEFAULT_FG(&value.color);
    vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &value);
    const bool background = VTERM_COLOR_IS_DEFAULT_BG(&value.color);
    bool attributes = true;
    for (VTermAttr attribute :
         {VTERM_ATTR_BOLD, VTERM_ATTR_UNDERLINE, VTERM_ATTR_ITALIC, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE}) {
        vterm_state_get_penattr(state_, attribute, &value);
        attributes = attributes && value.number == 0;
    }
    return foreground && background && attributes;
}

void PtySession::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The kernel tells the foreground process group of a new size with SIGWINCH. The emulator is
    // resized before anything more is pumped, so the redrawn output meets the right size.
    ioctl(master_, TIOCSWINSZ, &size);
    vterm_set_size(vterm_, rows, columns);
}

// Reaches the program alone, unlike a typed Ctrl-C, which the terminal can turn into a signal for
// the whole foreground process group.
void PtySession::sendSignal(int signal) { kill(pid_, signal); }

void PtySession::hangUp() {
    if (master_ < 0) return;
    // Closing the master side hangs up the terminal. With outputClosed_ set, pump no longer
    // touches the descriptor and waitForExit waits for the exit status alone; the last screen
    // stays readable.
    close(master_);
    master_ = -1;
    outputClosed_ = true;
}

termios PtySession::terminalModes() const {
    // On Linux the master side reports the modes of the terminal side.
    termios modes{};
    tcgetattr(master_, &modes);
    return modes;
}

// Gives, for example, "ECHO off, ICANON off", in the order of the table, or an empty string if
// none of the listed flags differs from the start. It reads through the master side, so call it
// before hangUp.
std::string PtySession::terminalModeChanges() const {
    const termios now = terminalModes();
    const struct {
        const char* name;
        tcflag_t termios::*field;
        tcflag_t flag;
    } watched[] = {
        {"ECHO", &termios::c_lflag, ECHO},     {"ICANON", &termios::c_lflag, ICANON}, {"ISIG", &termios::c_lflag, ISIG},
        {"IEXTEN", &termios::c_lflag, IEXTEN}, {"ICRNL", &termios::c_iflag, ICRNL},   {"IXON", &termios::c_iflag, IXON},
        {"OPOST", &termios::c_oflag, OPOST},   {"ONLCR", &termios::c_oflag, ONLCR},
    };
    std::string changes;
    for (const auto& mode : watched) {
        const bool before = (initialModes_.*mode.field & mode.flag) != 0;
        const bool after = (now.*mode.field & mode.flag) != 0;
        if (before != after) {
            if (!changes.empty()) changes += ", ";
            changes += std::string(mode.name) + (after ? " on" : " off");
        }
    }
    return changes;
}

}  // namespace kelpin::e2e
