#pragma once

#include <ctime>
#include <deque>
#include <string_view>
#include <variant>
#include <vector>

#include "console/screen_model.h"
#include "console/terminal.h"

namespace kelpin {

// Thrown when the program waits for a key that the script does not hold: the
// scripted run is over.
struct ScriptEnded {};

// A terminal for tests: keys come from a script, time is virtual (a pause
// costs no real time), and every present and beep is recorded.
class ScriptedTerminal : public Terminal {
public:
    struct Frame {
        ScreenModel screen;
        Millis at;
    };

    ScriptedTerminal();

    // Each byte typed as a character; '\r' and '\n' as Enter, '\b' as Backspace.
    ScriptedTerminal& type(std::string_view keys);
    // The text, then Enter.
    ScriptedTerminal& line(std::string_view text);
    ScriptedTerminal& key(Key key);
    // Lets virtual time pass before the next scripted key is available.
    ScriptedTerminal& idle(Millis millis);

    void present(const ScreenModel& screen) override;
    std::optional<Key> readKey(std::optional<Millis> deadline) override;
    void beep() override;
    void forgetShownScreen() override { ++wholeRedraws_; }
    // The keys scripted before the next idle are typed by now: they go.
    void dropTypedKeys() override;
    Millis monotonicMillis() override { return now_; }
    std::tm localTime() override;

    // The wall-clock time at virtual time 0 (default 7 March 1993, 21:05:09).
    void setStartTime(const std::tm& start);

    const std::vector<Frame>& frames() const { return frames_; }
    const std::vector<Millis>& beeps() const { return beeps_; }
    bool scriptDone() const { return script_.empty(); }
    // How often the screen was to be drawn afresh.
    int wholeRedraws() const { return wholeRedraws_; }
    // How many scripted keys were dropped.
    int droppedKeys() const { return droppedKeys_; }

private:
    struct Idle {
        Millis millis;
    };
    std::deque<std::variant<Key, Idle>> script_;
    std::vector<Frame> frames_;
    std::vector<Millis> beeps_;
    Millis now_ = 0;
    int wholeRedraws_ = 0;
    int droppedKeys_ = 0;
    std::time_t start_;
};

}  // namespace kelpin
