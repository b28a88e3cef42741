/*
 * Runs a session to its end or to the end of its script, and prepares state for tests that skip
 * start-up. Exceptions other than ScriptEnded pass through to the test.
 */
#include "support/program_run.h"

#include "files/text_file.h"
#include "program/screen_loop.h"

namespace kelpin::test {

bool runUntilScriptEnds(Session& session) {
    try {
        runProgram(session);
        return true;
    } catch (const ScriptEnded&) {
        return false;
    }
}

void openAsStartUpLeavesThem(AppState& state, const std::string& listName, const std::string& tagName,
                             const std::string& headerLine) {
    state.listName = listName;
    state.tagName = tagName;
    state.headerLine = headerLine;
    state.listFile = openForReading(listName);
    // Only the name is filled in, as for a tag file beside its list.
    state.tagPlace = AppendPlace{tagName, {}, {}, {}};
    state.tagFile = openForAppending(state.tagPlace, headerLine);
    state.tagPlaces = {state.tagPlace};
}

}  // namespace kelpin::test
