#include "console/curses_terminal.h"

#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
// term.h names every capability as a macro; these two collide with ours.
#undef columns
#undef lines

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <stdexcept>
#include <string>

#include "console/code_page.h"
#include "console/screen_transcript.h"
#include "console/terminal_output.h"

namespace kelpin {

namespace {

// How long, once a signal has come, the terminal has at the end to take the
// bytes that restore it: one that has stopped reading must not hold up the end.
constexpr Millis endingMillis = 250;

const char* capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0') return nullptr;
    return value;
}

// A capability with its padding worked out, as bytes to send.
std::string* expansionTarget = nullptr;
int collectByte(int byte) {
    expansionTarget->push_back(static_cast<char>(byte));
    return byte;
}
std::string expanded(const char* sequence) {
    std::string bytes;
    if (sequence == nullptr) return bytes;
    expansionTarget = &bytes;
    tputs(sequence, 1, collectByte);
    expansionTarget = nullptr;
    return bytes;
}

std::string terminalType() {
    const char* term = std::getenv("TERM");
    return term ? term : "";
}

// Why the description of the terminal type could not be had: with no
// descriptor free, it cannot be read however right TERM is.
[[noreturn]] void refuseUnreadableTerminal(int descriptor) {
    if (const int spare = fcntl(descriptor, F_DUPFD_CLOEXEC, 0); spare >= 0) {
        close(spare);
    } else if (errno == EMFILE) {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        throw std::runtime_error("cannot read the description of the terminal type \"" + terminalType() +
                                 "\": no file descriptor is free (the limit of open files, ulimit -n, is " +
                                 std::to_string(limit.rlim_cur) + ")");
    }
    throw std::runtime_error("cannot drive the terminal of type \"" + terminalType() + "\" (is TERM set right?)");
}

// Looks the terminal type up before ncurses starts, so that a terminal that
// cannot be driven is refused without a byte sent to it or a mode changed.
void refuseTerminalThatCannotBeDriven(int descriptor) {
    int status = 0;
    if (setupterm(nullptr, descriptor, &status) != OK) refuseUnreadableTerminal(descriptor);
    const bool addressesTheCursor = capability("cup") != nullptr;
    del_curterm(cur_term);
    if (!addressesTheCursor) {
        throw std::runtime_error("cannot drive the terminal of type \"" + terminalType() +
                                 "\": it cannot move the cursor (is TERM set right?)");
    }
}

// Ctrl-S and Ctrl-Q become keys like any other, so the output can never be
// frozen (a frozen terminal would hold up even the end on a signal). The
// modes ncurses restores at the end are those from before it started.
void turnOffOutputFlowControl(int descriptor) {
    termios modes{};
    if (tcgetattr(descriptor, &modes) != 0) return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(descriptor, TCSANOW, &modes);
    def_prog_mode();
}

int bytesWaiting(int descriptor) {
    int count = 0;
    return ioctl(descriptor, FIONREAD, &count) == 0 ? count : 0;
}

}  // namespace

Key keyForTypedCharacter(char32_t character) {
    switch (character) {
    case U'\r':
    case U'\n': return Key::enter();
    case U'\b':
    case U'\x7f': return Key::backspace();
    case U'\x15': return Key::eraseLine();
    case U'\x17': return Key::eraseWord();
    case U'\x1b': return Key::escape();
    default: break;
    }
    if (const auto byte = pageInUse().byteFor(character)) return Key::character(*byte);
    return Key::other();
}

std::optional<Key> keyForTypedInput(const TypedInput& input) {
    switch (input.kind) {
    case TypedInput::Kind::Character: return keyForTypedCharacter(input.character);
    case TypedInput::Kind::Escape: return Key::escape();
    case TypedInput::Kind::KeySequence:
    case TypedInput::Kind::Undecodable: return Key::other();
    case TypedInput::Kind::Report: break;
    }
    return std::nullopt;
}

std::string sizeNotice(int rows, int columns) {
    return "kelpin needs a terminal of at least " + std::to_string(smallestColumns) + "x" +
           std::to_string(smallestRows) + "; this one is " + std::to_string(columns) + "x" + std::to_string(rows) +
           ". Please make it larger.";
}

CursesTerminal::CursesTerminal() {
    std::setlocale(LC_CTYPE, "");

    std::FILE* input = stdin;
    std::FILE* output = stdout;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        ownTty_.reset(std::fopen("/dev/tty", "r+"));
        if (!ownTty_) {
            throw std::runtime_error(
                "needs a terminal: standard input and output are not one, "
                "and /dev/tty cannot be opened");
        }
        input = output = ownTty_.get();
    }
    inputDescriptor_ = fileno(input);
    outputDescriptor_ = fileno(output);
    refuseTerminalThatCannotBeDriven(outputDescriptor_);
    tcgetattr(outputDescriptor_, &shellModes_);
    screen_ = newterm(nullptr, output, input);
    if (screen_ == nullptr) refuseUnreadableTerminal(outputDescriptor_);
    // After ncurses, which needs a descriptor to start, where the writer can
    // do without one of its own.
    writer_.emplace(outputDescriptor_);
    cbreak();
    noecho();
    nonl();
    turnOffOutputFlowControl(outputDescriptor_);
    if (has_colors()) {
        start_color();
        colourCount_ = COLORS;
    }
    attributes_ = capability("sgr0") != nullptr;
    curs_set(1);
    alternateScreen_ = capability("smcup") != nullptr;
    // What ncurses would send at its end, for a signal that ends the
    // process before ncurses can, or after a frame cut off: the pen, the
    // character set, the cursor, the keypad, and back from the alternate
    // screen.
    if (attributes_) restoreBytes_ = FrameEncoder::defaultPen();
    for (const char* name : {"rmacs", "cnorm", "rmkx", "rmcup"}) restoreBytes_ += expanded(capability(name));
    keepTerminalRestore(writer_->descriptor(), restoreBytes_, shellModes_);
    // ncurses clears the screen once and sends what it starts with; it
    // draws nothing after, since nothing is ever drawn into its windows.
    refresh();

    TerminalTraits traits;
    traits.rows = LINES;
    traits.columns = COLS;
    const char* acsc = capability("acsc");
    traits.glyphs =
        GlyphEncoding::forLocale({expanded(capability("smacs")), expanded(capability("rmacs")), acsc ? acsc : ""});
    traits.colourCount = colourCount_;
    traits.attributes = attributes_;
    traits.lastCellScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    traits.moveCursor = [cup = capability("cup")](int row, int column) {
        return expanded(tiparm(cup, row - 1, column - 1));
    };
    traits.clearScreen = expanded(capability("clear"));
    bell_ = expanded(capability("bel"));
    encoder_.emplace(std::move(traits));
}

CursesTerminal::~CursesTerminal() {
    const Millis giveUpAt = monotonicNow() + endingMillis;
    // ncurses does not know the colours the last frame left in force.
    std::string ending = attributes_ ? std::string(FrameEncoder::defaultPen()) : std::string();
    ending += endOfCurses();
    // A terminal that has stopped reading still gets the bytes that leave
    // the screen, in place of the frames it has not taken.
    if (writer_->send(ending, giveUpAt) == TerminalOutput::Sent::Interrupted) {
        discardUntakenOutput(writer_->descriptor());
        writer_->send(restoreBytes_, giveUpAt);
    }
    tcsetattr(writer_->descriptor(), TCSANOW, &shellModes_);
    forgetTerminalRestore();
    if (alternateScreen_ && presented_) {
        try {
            writer_->send(screenTranscript(*presented_, encoder_->traits().glyphs, colourCount_), giveUpAt);
        } catch (const std::bad_alloc&) {
            // Out of memory: the terminal is restored all the same.
        }
    }
    delscreen(screen_);
}

std::string CursesTerminal::endOfCurses() {
    // ncurses writes straight to the terminal and waits as long as it takes:
    // its descriptor points into a pipe while it ends (a pipe, not a file,
    // which a file size limit would cut short), and what it wrote goes out
    // through the writer like every other byte. Without descriptors to
    // spare, the bytes kept for a signal stand in for ncurses' end.
    const int terminal = fcntl(outputDescriptor_, F_DUPFD_CLOEXEC, 0);
    int pipeEnds[2] = {-1, -1};
    if (terminal < 0 || pipe2(pipeEnds, O_CLOEXEC) != 0 || dup2(pipeEnds[1], outputDescriptor_) < 0) {
        for (const int descriptor : {terminal, pipeEnds[0], pipeEnds[1]}) {
            if (descriptor >= 0) close(descriptor);
        }
        return restoreBytes_;
    }
    endwin();
    dup2(terminal, outputDescriptor_);
    close(terminal);
    close(pipeEnds[1]);
    std::string bytes;
    char buffer[512];
    for (ssize_t got = 0; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    return bytes;
}

void CursesTerminal::present(const ScreenModel& screen) {
    throwIfInterrupted();
    presented_ = screen;
    // Long work presents without reading keys, so a resize is noticed here
    // too, without touching typed-ahead keys.
    if (signals_.takeRedraw()) {
        redrawAfterResize();
    } else {
        show();
    }
}

std::optional<Key> CursesTerminal::readKey(std::optional<Millis> deadline) {
    for (;;) {
        throwIfInterrupted();
        if (signals_.takeRedraw()) redrawAfterResize();
        // While the notice hides the screen, keys wait to be read.
        if (!tooSmall()) {
            readWaitingBytes();
            if (const std::optional<Key> key = takeTypedKey()) return key;
        }
        const Millis now = monotonicMillis();
        if (deadline && now >= *deadline) return std::nullopt;
        // Wakes also when the decoder can tell what it holds.
        std::optional<Millis> wakeAt = deadline;
        if (const std::optional<Millis> decided = decoder_.decidesAt(); decided && !tooSmall()) {
            wakeAt = wakeAt ? std::min(*wakeAt, *decided) : *decided;
        }
        std::optional<Millis> wait;
        if (wakeAt) wait = std::max<Millis>(*wakeAt - now, 0);
        waitForInputOrSignal(wait);
    }
}

void CursesTerminal::readWaitingBytes() {
    pollfd terminal{inputDescriptor_, POLLIN, 0};
    if (::poll(&terminal, 1, 0) <= 0) return;
    throwIfHungUp(terminal.revents);
    char bytes[256];
    const ssize_t count = ::read(inputDescriptor_, bytes, sizeof bytes);
    if (count > 0) {
        decoder_.add(std::string_view(bytes, static_cast<std::size_t>(count)), monotonicMillis());
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        throw Interrupted{SIGHUP};
    }
}

std::optional<Key> CursesTerminal::takeTypedKey() {
    while (const std::optional<TypedInput> input = decoder_.take(monotonicMillis())) {
        if (input->kind == TypedInput::Kind::Character && input->character == U'\f') {
            encoder_->forget();
            show();
            continue;
        }
        if (const std::optional<Key> key = keyForTypedInput(*input)) return key;
    }
    return std::nullopt;
}

void CursesTerminal::waitForInputOrSignal(std::optional<Millis> wait) const {
    pollfd watched[] = {
        {inputDescriptor_, static_cast<short>(tooSmall() ? 0 : POLLIN), 0},
        {signalWakeDescriptor(), POLLIN, 0},
        {signals_.redrawWakeDescriptor(), POLLIN, 0},
    };
    const int timeout = wait ? static_cast<int>(std::min<Millis>(*wait, INT_MAX)) : -1;
    if (::poll(watched, std::size(watched), timeout) <= 0) return;
    throwIfHungUp(watched[0].revents);
}

// Input that reads as ended, or a hang-up, means the terminal has gone: as
// SIGHUP would have ended the run, had it come.
void CursesTerminal::throwIfHungUp(short terminalEvents) const {
    if ((terminalEvents & (POLLHUP | POLLERR | POLLNVAL)) != 0 ||
        ((terminalEvents & POLLIN) != 0 && bytesWaiting(inputDescriptor_) == 0)) {
        throw Interrupted{SIGHUP};
    }
}

void CursesTerminal::beep() { send(bell_); }

void CursesTerminal::forgetShownScreen() { encoder_->forget(); }

void CursesTerminal::dropTypedKeys() {
    tcflush(inputDescriptor_, TCIFLUSH);
    decoder_.clear();
}

Millis CursesTerminal::monotonicMillis() { return monotonicNow(); }

std::tm CursesTerminal::localTime() {
    const std::time_t now = std::time(nullptr);
    std::tm broken{};
    localtime_r(&now, &broken);
    return broken;
}

void CursesTerminal::throwIfInterrupted() const {
    if (const int signal = signals_.pendingInterrupt()) throw Interrupted{signal};
}

bool CursesTerminal::tooSmall() const {
    return encoder_->traits().rows < smallestRows || encoder_->traits().columns < smallestColumns;
}

void CursesTerminal::redrawAfterResize() {
    winsize size{};
    if (ioctl(outputDescriptor_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        // ncurses needs the size only to leave the cursor at the bottom in the end.
        resize_term(size.ws_row, size.ws_col);
        untouchwin(stdscr);
        encoder_->resize(size.ws_row, size.ws_col);
    } else {
        encoder_->forget();
    }
    show();
}

void CursesTerminal::show() {
    if (!presented_) return;
    const TerminalTraits& traits = encoder_->traits();
    send(tooSmall() ? encoder_->notice(sizeNotice(traits.rows, traits.columns)) : encoder_->frame(*presented_));
}

void CursesTerminal::send(const std::string& bytes) const {
    if (!bytes.empty()) {
        switch (writer_->send(bytes)) {
        case TerminalOutput::Sent::All: return;
        case TerminalOutput::Sent::Interrupted: throwIfInterrupted(); return;
        case TerminalOutput::Sent::HungUp: throw Interrupted{SIGHUP};
        }
    }
    // Long work whose screen stands still (a line of gigabytes) writes
    // nothing, so only a look tells that the terminal has gone.
    pollfd terminal{inputDescriptor_, POLLIN, 0};
    if (::poll(&terminal, 1, 0) > 0) throwIfHungUp(terminal.revents);
}

}  // namespace kelpin
