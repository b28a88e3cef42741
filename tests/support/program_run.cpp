#include "support/program_run.h"

#include <fstream>
#include <iterator>

#include "core/screen_loop.h"

namespace kelpin::testing {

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

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kelpin::testing
