#include "support/program_run.h"

#include "core/screen_loop.h"

namespace kelpin::test {

bool ProgramRun::run() {
    try {
        runProgram(session);
        return true;
    } catch (const ScriptEnded&) {
        return false;
    }
}

const ScreenModel* ProgramRun::lastFrameShowing(std::string_view text) const {
    const auto& frames = terminal.frames();
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        for (int row = 1; row <= screenRows; ++row) {
            if (frame->screen.rowText(row).find(text) != std::string::npos) return &frame->screen;
        }
    }
    return nullptr;
}

std::string rowFrom(const ScreenModel& screen, int row, int column) {
    std::string text = screen.rowText(row).substr(static_cast<std::size_t>(column - 1));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace kelpin::test
