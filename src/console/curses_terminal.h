#pragma once

#include <cstdio>
#include <memory>
#include <optional>

#include "console/screen_model.h"
#include "console/terminal.h"
#include "console/terminal_signals.h"

struct screen;  // ncurses' SCREEN, kept out of this header with its macros

namespace kelpin {

// What a character that the terminal delivered means to the console: Enter
// (CR, LF), Backspace (BS, DEL), a character that code page 437 can show, or
// Other.
Key keyForTypedCharacter(char32_t character);

// The real terminal, through ncursesw. The 80x25 model is drawn at the top
// left as code page 437 glyphs; a smaller terminal shows the part that fits.
//
// The constructor sets LC_CTYPE from the environment (UTF-8 glyphs need it),
// catches SIGINT, SIGTERM, SIGHUP and SIGWINCH, and starts ncurses on standard
// input and output, or on /dev/tty when they are not a terminal; without a
// terminal it throws std::runtime_error. From then on present() and readKey()
// throw Interrupted once one of the interrupting signals has arrived.
//
// The destructor (also run while Interrupted unwinds) restores the terminal
// and, where ncurses drew on the alternate screen, prints the last presented
// screen into the normal one so it stays in view after the program ends.
class CursesTerminal : public Terminal {
public:
    CursesTerminal();
    ~CursesTerminal() override;
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    void present(const ScreenModel& screen) override;
    std::optional<Key> readKey(std::optional<Millis> deadline) override;
    void beep() override;
    void forgetShownScreen() override;
    Millis monotonicMillis() override;
    std::tm localTime() override;

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    void throwIfInterrupted() const;
    // Follows a window size change, then draws everything afresh.
    void redrawAfterResize();
    // Draws the presented model where it changed, then puts the cursor in place.
    void show(bool cellsChanged);
    void drawCells(const ScreenModel& screen);
    short colourPair(int foreground, int background);

    TerminalSignals signals_;
    std::unique_ptr<std::FILE, FileCloser> ownTty_;
    std::FILE* output_ = nullptr;
    ::screen* screen_ = nullptr;
    bool unicode_ = false;
    int colourCount_ = 0;
    bool alternateScreen_ = false;
    // Pair numbers by terminal foreground * 16 + background, 0 until made.
    short pairs_[256] = {};
    short nextPair_ = 1;
    std::optional<ScreenModel> presented_;
};

}  // namespace kelpin
