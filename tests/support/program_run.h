#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/scripted_terminal.h"
#include "state/session.h"

namespace kelpin::test {

// A whole run of the program on the scripted terminal: script the keys on
// `terminal`, call run(), then look at the screen, the frames and the files.
struct ProgramRun {
    ScriptedTerminal terminal;
    Console console{terminal};
    Session session{console};

    // Runs the program until it ends (true) or waits for a key the script
    // does not hold (false).
    bool run();

    // The screen as it stood at the latest wait whose frame shows the text.
    const ScreenModel* lastFrameShowing(std::string_view text) const;
};

// Runs the program on a session over a scripted terminal (or one made from
// it): true when it ends, false when it waits for a key the script lacks.
bool runUntilScriptEnds(Session& session);

// Whether one of the screen's rows shows the text.
bool showsText(const ScreenModel& screen, std::string_view text);

// The latest of the frames whose screen shows the text on one of its rows.
const ScreenModel* lastFrameShowing(const std::vector<ScriptedTerminal::Frame>& frames, std::string_view text);

// The text of a row from a column on, without trailing blanks.
std::string rowFrom(const ScreenModel& screen, int row, int column = 1);

}  // namespace kelpin::test
