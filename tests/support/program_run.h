#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/scripted_terminal.h"
#include "state/session.h"
#include "support/screen_text.h"

namespace kelpin::test {

// Runs the program on a session over a scripted terminal (or one made from
// it): true when it ends, false when it waits for a key the script lacks.
bool runUntilScriptEnds(Session& session);

// Opens the list for reading and the tag file for appending under these
// names, as start-up leaves them: for a test of one screen or command that
// starts past start-up. The files must be there.
void openAsStartUpLeavesThem(AppState& state, const std::string& listName, const std::string& tagName,
                             const std::string& headerLine = {});

// A whole run of the program on a scripted terminal: script the keys on
// `terminal`, call run(), then look at the screen, the frames and the files.
// The program names its files relative to the current directory, so make a
// TemporaryDirectory{asCurrentDirectory} first. For a test of one screen,
// openFiles() and call the screen's function on `session`.
//
//     test::TemporaryDirectory dir{test::asCurrentDirectory};
//     test::writeBytes("FILES.LST", "GAME.ZIP  A game\r\n");
//     test::ProgramRun program;
//     program.terminal.line("files.lst").line("f");
//     EXPECT_TRUE(program.run());
//     EXPECT_TRUE(test::showsText(program.console.screen(), closingThanks));
template <typename TerminalType>
struct ProgramRunOn {
    TerminalType terminal;
    Console console{terminal};
    Session session{console};

    // Runs the program until it ends (true) or waits for a key the script
    // does not hold (false).
    bool run() { return runUntilScriptEnds(session); }

    // The screen as it stood at the latest present that shows the text.
    const ScreenModel* lastFrameShowing(std::string_view text) const {
        return test::lastFrameShowing(terminal.frames(), text);
    }

    // A tag file found empty gets headerLine, as at start-up.
    void openFiles(const std::string& listName, const std::string& tagName, const std::string& headerLine = {}) {
        openAsStartUpLeavesThem(session.state, listName, tagName, headerLine);
    }
};

// On the plain scripted terminal; ProgramRunOn<WaitingTerminal> keeps every
// wait as well.
using ProgramRun = ProgramRunOn<ScriptedTerminal>;

}  // namespace kelpin::test
