/*
 * Plays a queue of keys and pauses against a virtual clock that only readKey moves. The chaining
 * calls append to the queue and readKey consumes it from the front, while present and beep stamp
 * what they record with the clock as it stands. The wall-clock time is derived from the same
 * clock.
 */
#include "console/scripted_terminal.h"

#include <algorithm>

namespace kelpin {

ScriptedTerminal& ScriptedTerminal::type(std::string_view keys) {
    for (char c : keys) {
        if (c == '\r' || c == '\n') {
            key(Key::enter());
        } else if (c == '\b') {
            key(Key::backspace());
        } else {
            key(Key::character(static_cast<unsigned char>(c)));
        }
    }
    return *this;
}

ScriptedTerminal& ScriptedTerminal::line(std::string_view text) {
    type(text);
    return key(Key::enter());
}

ScriptedTerminal& ScriptedTerminal::key(Key key) {
    script_.emplace_back(key);
    return *this;
}

ScriptedTerminal& ScriptedTerminal::idle(Millis millis) {
    script_.emplace_back(Idle{millis});
    return *this;
}

void ScriptedTerminal::present(const ScreenModel& screen) { frames_.push_back(Frame{screen, now_}); }

std::optional<Key> ScriptedTerminal::readKey(std::optional<Millis> deadline) {
    while (!script_.empty()) {
        if (auto* idle = std::get_if<Idle>(&script_.front())) {
            // A pause that reaches the deadline is used up only that far: at time 0, a pause of
            // 500 with a deadline of 200 sets the clock to 200 and leaves 300 for the next call. A
            // pause ending exactly at the deadline still counts as a timeout, and the key behind
            // it waits for the next call.
            if (deadline && now_ + idle->millis >= *deadline) {
                idle->millis -= *deadline - now_;
                now_ = *deadline;
                if (idle->millis == 0) script_.pop_front();
                return std::nullopt;
            }
            now_ += idle->millis;
            script_.pop_front();
            continue;
        }
        // A key at the front is handed out whatever the deadline, and costs no virtual time.
        const Key key = std::get<Key>(script_.front());
        script_.pop_front();
        return key;
    }
    // With no keys left and no deadline, nothing could ever end the wait.
    if (!deadline) throw ScriptEnded{};
    now_ = std::max(now_, *deadline);
    return std::nullopt;
}

void ScriptedTerminal::dropTypedKeys() {
    while (!script_.empty() && std::holds_alternative<Key>(script_.front())) {
        script_.pop_front();
        ++droppedKeys_;
    }
}

void ScriptedTerminal::beep() { beeps_.push_back(now_); }

ScriptedTerminal::ScriptedTerminal() {
    std::tm start{};
    start.tm_year = 1993 - 1900;
    start.tm_mon = 2;
    start.tm_mday = 7;
    start.tm_hour = 21;
    start.tm_min = 5;
    start.tm_sec = 9;
    setStartTime(start);
}

void ScriptedTerminal::setStartTime(const std::tm& start) {
    // timegm may normalise the fields it is given, so it works on a copy.
    std::tm copy = start;
    start_ = timegm(&copy);
}

// Virtual time is taken as UTC, so results do not depend on the machine's zone.
std::tm ScriptedTerminal::localTime() {
    const std::time_t now = start_ + static_cast<std::time_t>(now_ / 1000);
    std::tm broken{};
    gmtime_r(&now, &broken);
    return broken;
}

}  // namespace kelpin
