#include "console/curses_terminal.h"

#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

#include "console/cp437.h"
#include "console/screen_transcript.h"
#include "console/terminal_colours.h"

namespace kelpin {

namespace {

// The longest a wait for a key goes without looking at the signal flags.
constexpr Millis waitSlice = 100;

bool hasCapability(const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

Key keyForFunctionKey(wint_t code) {
    switch (code) {
    case KEY_ENTER: return Key::enter();
    case KEY_BACKSPACE: return Key::backspace();
    default: return Key::other();
    }
}

}  // namespace

Key keyForTypedCharacter(char32_t character) {
    switch (character) {
    case U'\r':
    case U'\n': return Key::enter();
    case U'\b':
    case U'\x7f': return Key::backspace();
    default: break;
    }
    if (const auto byte = cp437ByteFor(character)) return Key::character(*byte);
    return Key::other();
}

CursesTerminal::CursesTerminal() {
    std::setlocale(LC_CTYPE, "");
    unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    std::FILE* input = stdin;
    output_ = stdout;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        ownTty_.reset(std::fopen("/dev/tty", "r+"));
        if (!ownTty_) {
            throw std::runtime_error(
                "needs a terminal: standard input and output are not one, "
                "and /dev/tty cannot be opened");
        }
        input = output_ = ownTty_.get();
    }
    screen_ = newterm(nullptr, output_, input);
    if (screen_ == nullptr) {
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("cannot drive the terminal of type \"") + (term ? term : "") +
                                 "\" (is TERM set right?)");
    }
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    if (has_colors()) {
        start_color();
        colourCount_ = COLORS;
    }
    curs_set(1);
    alternateScreen_ = hasCapability("smcup");
}

CursesTerminal::~CursesTerminal() {
    endwin();
    if (alternateScreen_ && presented_) {
        const std::string transcript = screenTranscript(*presented_, unicode_, colourCount_);
        std::fwrite(transcript.data(), 1, transcript.size(), output_);
        std::fflush(output_);
    }
    delscreen(screen_);
}

void CursesTerminal::present(const ScreenModel& screen) {
    throwIfInterrupted();
    const bool changed = !presented_ || presented_->version() != screen.version();
    presented_ = screen;
    // Long work presents without reading keys, so a resize is noticed here
    // too, without touching typed-ahead keys.
    if (signals_.takeResize()) {
        redrawAfterResize();
    } else {
        show(changed);
    }
}

std::optional<Key> CursesTerminal::readKey(std::optional<Millis> deadline) {
    for (;;) {
        throwIfInterrupted();
        if (signals_.takeResize()) redrawAfterResize();
        Millis wait = waitSlice;
        if (deadline) {
            const Millis left = *deadline - monotonicMillis();
            if (left <= 0) return std::nullopt;
            wait = std::min(wait, left);
        }
        wtimeout(stdscr, static_cast<int>(wait));
        wint_t code = 0;
        switch (wget_wch(stdscr, &code)) {
        case OK: return keyForTypedCharacter(static_cast<char32_t>(code));
        case KEY_CODE_YES:
            if (code == KEY_RESIZE) {
                redrawAfterResize();
                continue;
            }
            return keyForFunctionKey(code);
        default: continue;  // the slice ran out, or a signal cut it short
        }
    }
}

void CursesTerminal::beep() { ::beep(); }

void CursesTerminal::forgetShownScreen() {
    clearok(curscr, TRUE);
    presented_.reset();
}

Millis CursesTerminal::monotonicMillis() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Millis{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

std::tm CursesTerminal::localTime() {
    const std::time_t now = std::time(nullptr);
    std::tm broken{};
    localtime_r(&now, &broken);
    return broken;
}

void CursesTerminal::throwIfInterrupted() const {
    if (const int signal = signals_.pendingInterrupt()) throw Interrupted{signal};
}

void CursesTerminal::redrawAfterResize() {
    winsize size{};
    if (ioctl(fileno(output_), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resize_term(size.ws_row, size.ws_col);
    }
    erase();
    clearok(curscr, TRUE);
    show(true);
}

void CursesTerminal::show(bool cellsChanged) {
    if (presented_) {
        if (cellsChanged) drawCells(*presented_);
        move(std::min(presented_->cursorRow(), LINES) - 1, std::min(presented_->cursorColumn(), COLS) - 1);
    }
    refresh();
}

void CursesTerminal::drawCells(const ScreenModel& screen) {
    const int rows = std::min(screenRows, LINES);
    const int columns = std::min(screenColumns, COLS);
    cchar_t line[screenColumns];
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const Cell& cell = screen.cell(row, column);
            const wchar_t glyph[2] = {static_cast<wchar_t>(displayGlyph(cell.byte, unicode_)), L'\0'};
            const TerminalColour foreground = terminalForeground(cell.foreground, colourCount_);
            const short pair =
                colourCount_ > 0 ? colourPair(foreground.index, terminalBackground(cell.background, colourCount_)) : 0;
            setcchar(&line[column - 1], glyph, foreground.bold ? A_BOLD : A_NORMAL, pair, nullptr);
        }
        mvadd_wchnstr(row - 1, 0, line, columns);
    }
}

short CursesTerminal::colourPair(int foreground, int background) {
    short& pair = pairs_[foreground * 16 + background];
    // Made on first use; should the terminal run out of pairs, its default colours.
    if (pair == 0 && nextPair_ < COLOR_PAIRS && init_pair(nextPair_, foreground, background) == OK) {
        pair = nextPair_++;
    }
    return pair;
}

}  // namespace kelpin
