#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/scripted_terminal.h"

namespace kelpin::test {

// A scripted terminal that also keeps the screen as it stood at every wait
// for a key, with how long that wait may last, and can act on the files at
// the first wait whose screen shows a given text (between two reads of a
// file, say).
class WaitingTerminal : public ScriptedTerminal {
public:
    struct Wait {
        ScreenModel screen;
        Millis at;
        // How long the wait lasts without a key; none for a wait for ever.
        std::optional<Millis> limit;
    };

    std::optional<Key> readKey(std::optional<Millis> deadline) override;

    const std::vector<Wait>& waits() const { return waits_; }
    // Runs the action once, at the first wait whose screen shows the text.
    void whenShown(std::string text, std::function<void()> action);

private:
    std::vector<Wait> waits_;
    std::vector<std::pair<std::string, std::function<void()>>> actions_;
};

}  // namespace kelpin::test
