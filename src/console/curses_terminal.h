#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <termios.h>

#include "console/frame_encoder.h"
#include "console/key_decoder.h"
#include "console/screen_model.h"
#include "console/terminal.h"
#include "console/terminal_output.h"
#include "console/terminal_signals.h"

struct screen;  // ncurses' SCREEN, kept out of this header with its macros

namespace kelpin {

// What a character that the terminal delivered means to the console: Enter
// (CR, LF), Backspace (BS, DEL), Escape, a character that the code page in use
// can show, or Other.
Key keyForTypedCharacter(char32_t character);
// The key a piece of typed input is: an escape sequence of a key, or bytes
// that are no character, as Other; nothing for a report that no key sent
// (a mouse report), which is ignored whole.
std::optional<Key> keyForTypedInput(const TypedInput& input);

// The smallest terminal the screen fits: a terminal of 24 rows shows rows 1
// to 24 of it.
inline constexpr int smallestRows = 24;
inline constexpr int smallestColumns = screenColumns;

// What a terminal too small for the screen shows in its place.
std::string sizeNotice(int rows, int columns);

// The real terminal. ncursesw sets the terminal's modes and restores them at
// the end; the keys are read from the terminal and split by a KeyDecoder, so
// every escape sequence is taken whole, known to the terminal's description
// or not; the frames are drawn by a FrameEncoder and sent through a
// TerminalOutput, so that no write holds up a signal. Ctrl-L at any wait for a
// key clears the terminal and draws every cell again. The 80x25 model is drawn
// at the top left as glyphs of the code page in use; a terminal smaller than 80x24 shows
// the size notice instead, and keys wait unread until it is made large enough.
//
// The constructor sets LC_CTYPE from the environment (the glyphs follow it),
// catches the signals (TerminalSignals), and starts on standard input and
// output, or on /dev/tty when they are not a terminal; without a terminal, or
// with one whose type is unknown or cannot address the cursor, it throws
// std::runtime_error and leaves the terminal untouched. Output flow control
// (Ctrl-S) is off while it runs. From then on present() and readKey() throw
// Interrupted once an interrupting signal has arrived, and Interrupted{SIGHUP}
// once the terminal has hung up (end of file, an error, POLLHUP), also where
// SIGHUP is blocked or the terminal is not the controlling one. A wait
// sleeps until a key, a signal or its deadline: it never wakes for nothing.
//
// The destructor (also run while Interrupted unwinds) restores the terminal
// and, where ncurses drew on the alternate screen, prints the last presented
// screen into the normal one so it stays in view after the program ends.
// Once a signal has come, a terminal that has stopped reading gets a quarter
// of a second to take these bytes; its modes are restored in any case. A
// signal that ends the process puts back the modes and what bytes it can.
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
    void dropTypedKeys() override;
    Millis monotonicMillis() override;
    std::tm localTime() override;

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    void throwIfInterrupted() const;
    bool tooSmall() const;
    // Reads what the terminal has ready into the decoder, without waiting.
    void readWaitingBytes();
    // The next key of what the decoder holds; Ctrl-L redraws and is no key.
    std::optional<Key> takeTypedKey();
    // Sleeps until the terminal has input, a signal comes or the time is up.
    void waitForInputOrSignal(std::optional<Millis> wait) const;
    void throwIfHungUp(short terminalEvents) const;
    // Follows a window size change, then draws everything afresh.
    void redrawAfterResize();
    // Draws what was presented (or the notice) where the terminal differs.
    void show();
    // Sends the bytes; a terminal that fails or takes none has hung up.
    void send(const std::string& bytes) const;
    // Ends ncurses and gives the bytes it sends at its end, unsent.
    std::string endOfCurses();

    TerminalSignals signals_;
    std::unique_ptr<std::FILE, FileCloser> ownTty_;
    int inputDescriptor_ = -1;
    int outputDescriptor_ = -1;
    std::optional<TerminalOutput> writer_;
    termios shellModes_{};
    std::string restoreBytes_;
    std::string bell_;
    bool attributes_ = false;
    ::screen* screen_ = nullptr;
    int colourCount_ = 0;
    bool alternateScreen_ = false;
    std::optional<FrameEncoder> encoder_;
    KeyDecoder decoder_;
    std::optional<ScreenModel> presented_;
};

}  // namespace kelpin
