#include "support/program_run.h"

#include "program/screen_loop.h"

namespace kelpin::test {

bool ProgramRun::run() { return runUntilScriptEnds(session); }

bool runUntilScriptEnds(Session& session) {
    try {
        runProgram(session);
        return true;
    } catch (const ScriptEnded&) {
        return false;
    }
}

const ScreenModel* ProgramRun::lastFrameShowing(std::string_view text) const {
    return test::lastFrameShowing(terminal.frames(), text);
}

const ScreenModel* lastFrameShowing(const std::vector<ScriptedTerminal::Frame>& frames, std::string_view text) {
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        if (showsText(frame->screen, text)) return &frame->screen;
    }
    return nullptr;
}

bool showsText(const ScreenModel& screen, std::string_view text) {
    for (int row = 1; row <= screenRows; ++row) {
        if (screen.rowText(row).find(text) != std::string::npos) return true;
    }
    return false;
}

std::string rowFrom(const ScreenModel& screen, int row, int column) {
    std::string text = screen.rowText(row).substr(static_cast<std::size_t>(column - 1));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace kelpin::test
