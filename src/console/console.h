#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen_model.h"
#include "console/terminal.h"

namespace kelpin {

class Console;

// Drawing that long work puts off because its next step would overwrite
// it. The console draws it into the model before anything else touches the
// screen and before any present, so nothing can tell it was put off.
class PendingDrawing {
public:
    virtual void drawPending(Console& console) = 0;

protected:
    ~PendingDrawing() = default;
};

// The text console every screen draws on: an 80x25 model that a terminal
// backend presents before each wait and, during long work, at a bounded rate.
class Console {
public:
    explicit Console(Terminal& terminal);

    void clearScreen();
    void moveTo(int row, int column);
    void setColour(int foreground, int background);
    void printLine(std::string_view text);
    void printText(std::string_view text);
    // Writes the prompt, echoes what is typed and returns it on Enter, the
    // cursor then at column 1 of the next row. Backspace takes back a
    // character, Ctrl-U all that was typed, Ctrl-W the last word.
    std::string readLine(std::string_view prompt);
    // As readLine after the prompt and "? ", without leading and trailing
    // blanks; an answer of blanks alone comes back as a single blank.
    std::string ask(std::string_view prompt);
    void beep();
    // Waits that many seconds or until a key; 0 waits for a key. The key that
    // ends a wait for a key is consumed. The key that cuts a timed pause
    // short is kept as the first key of the next answer, unless it is Enter
    // or Escape, which only end the pause: keys typed ahead are never lost.
    void pause(int seconds);
    // Forgets every key typed so far, the one a pause kept included: a
    // failure or notice that appears now stands its full time unless a key
    // is pressed while it shows.
    void dropTypedKeys();
    // Waits for something another program holds: asks `ready` now and, while
    // it says no, again every retryInterval, for as long as it takes: the
    // user sees why and may end the run. From the first no on, the notice
    // stands on the bottom row that every terminal shows, and keys typed
    // before or during the wait are dropped; the screen is as before
    // afterwards. A signal that ends the run ends the wait as any wait
    // (Interrupted).
    void waitUntil(const std::function<bool()>& ready, std::string_view notice);
    std::string dateText();  // mm-dd-yyyy
    std::string timeText();  // hh:mm:ss, 24-hour clock

    // The model; a held-back drawing is in it from the next operation on.
    const ScreenModel& screen() const { return screen_; }

    // Presents the model now, as at the end of the program.
    void present();
    // Draws the whole screen afresh, after another program (the print
    // spooler) may have written on the terminal.
    void redrawWhole();

    // Presents the model if enough time has passed since the last present,
    // also unchanged: long work that draws nothing for a while (a line of
    // gigabytes) still reaches the terminal, which notices signals and
    // resizes there.
    void presentIfDue();

    // Holds the drawing back until the next operation on the screen or the
    // next present; the console then calls drawPending once. A present
    // never shows a drawing half done.
    void deferDrawing(PendingDrawing& drawing);
    // Forgets a held-back drawing without drawing it (its owner is going).
    void dropDrawing(const PendingDrawing& drawing);
    // Runs drawing that must not be presented half done: no present happens
    // until it returns.
    void drawWithoutPresents(const std::function<void()>& drawing);

    // Longest line that readLine accepts; further keys are ignored.
    static constexpr std::size_t maxTypedLength = 1024;
    // How often long work shows its progress.
    static constexpr Millis presentInterval = 40;
    // How often waitUntil asks again.
    static constexpr Millis retryInterval = 10;
    // Where waitUntil's notice stands: shown also on a terminal of 24 rows.
    static constexpr int noticeRow = 24;

private:
    void drawPending();
    // Takes the last `count` characters back off an answer and the screen.
    void eraseTyped(std::string& typed, std::size_t count);
    // The key kept from a pause, else the terminal's next key.
    std::optional<Key> nextKey(std::optional<Millis> deadline);

    Terminal& terminal_;
    std::optional<Key> typedAhead_;
    PendingDrawing* pending_ = nullptr;
    bool presentsHeld_ = false;
    ScreenModel screen_;
    Millis lastPresent_ = 0;
};

}  // namespace kelpin
