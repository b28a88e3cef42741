#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/scripted_terminal.h"
#include "state/session.h"
#include "support/temp_dir.h"

namespace kelpin::test {

// A scripted terminal that also keeps the screen as it stood at every wait
// for a key, with how long that wait may last, and can act on the files at
// the first wait whose screen shows a given text.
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

bool shows(const ScreenModel& screen, std::string_view text);
bool sameScreen(const ScreenModel& a, const ScreenModel& b);

// A session in a temporary directory of its own, on FILES.LST and FILES.TAG.
struct TagFileSession {
    static constexpr const char* listName = "FILES.LST";
    static constexpr const char* tagName = "FILES.TAG";
    static constexpr const char* listBytes = "GAME.ZIP  A game\r\nTOOL.ARJ  A tool\r\n";
    static constexpr const char* headerLine = "<<<  Files Tagged From FILES.LST On 03-07-1993 At 21:05:09  >>>";

    // Writes both files and opens them as start-up leaves them; the tag file
    // may be stored under a name that differs in case.
    void open(std::string_view tagBytes, const char* storedTagName = tagName);
    // Appends a line as the page viewer tags one: written, then reopened.
    void tag(std::string_view line);
    // Runs the whole program from its start; false when the script ran out.
    bool runProgram();
    // Scripts that many key presses, one for each wait of a viewing.
    void pressKeys(int keys);

    TempDir dir;
    WaitingTerminal terminal;
    Console console{terminal};
    Session session{console};
};

// The header line followed by numbered lines, `lines` in all, CR LF each.
std::string numberedTagFile(int lines);

}  // namespace kelpin::test
