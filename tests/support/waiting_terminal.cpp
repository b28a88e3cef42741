#include "support/waiting_terminal.h"

#include "support/screen_text.h"

namespace kelpin::test {

std::optional<Key> WaitingTerminal::readKey(std::optional<Millis> deadline) {
    // The console presents before every wait, so the last frame is the screen waited on.
    static const ScreenModel blank;
    const ScreenModel& screen = frames().empty() ? blank : frames().back().screen;
    for (auto& [text, action] : actions_) {
        if (action && showsText(screen, text)) std::exchange(action, nullptr)();
    }
    const Millis now = monotonicMillis();
    waits_.push_back(Wait{screen, now, deadline ? std::optional<Millis>(*deadline - now) : std::nullopt});
    return ScriptedTerminal::readKey(deadline);
}

void WaitingTerminal::whenShown(std::string text, std::function<void()> action) {
    actions_.emplace_back(std::move(text), std::move(action));
}

}  // namespace kelpin::test
