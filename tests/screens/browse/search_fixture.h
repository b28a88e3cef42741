#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "screens/browse/search.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/screen_assertions.h"
#include "support/tag_file_header.h"
#include "support/temporary_directory.h"

namespace kelpin::test {

inline const std::string searchHeader = test::tagFileHeader("FILES.LST");
inline const std::string hitChoices{hitChoicesLine};
inline const std::string hitPrompt = std::string(hitQuestion) + "? ";

// A session on FILES.LST in a directory of its own, its tag file holding the
// header line, ready for the search command.
class SearchFixture : public ::testing::Test, public ProgramRun {
protected:
    void openList(std::string_view bytes) {
        writeBytes("FILES.LST", bytes);
        writeBytes("FILES.TAG", searchHeader);
        openFiles("FILES.LST", "FILES.TAG");
    }

    // Runs the search; false when it waited for a key the script lacks.
    bool search() {
        try {
            EXPECT_EQ(searchList(session), NextScreen::MainMenu);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }

    // What the search appended to the tag file.
    std::string tagged() const { return readBytes("FILES.TAG").substr(searchHeader.size()); }

    // The screens as the hit question first waited for each answer.
    std::vector<ScreenModel> questionScreens() const {
        std::vector<ScreenModel> screens;
        for (const auto& frame : terminal.frames()) {
            const ScreenModel& screen = frame.screen;
            if (screen.cursorRow() == 8 && screen.cursorColumn() == static_cast<int>(hitPrompt.size()) + 1 &&
                screen.rowText(8).starts_with(hitPrompt)) {
                screens.push_back(screen);
            }
        }
        return screens;
    }

    // The last screen presented with the text at the start of the row.
    const ScreenModel* lastScreenWith(int row, std::string_view text) const {
        const auto& frames = terminal.frames();
        for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
            if (frame->screen.rowText(row).starts_with(text)) return &frame->screen;
        }
        return nullptr;
    }

    TemporaryDirectory dir{asCurrentDirectory};
};

}  // namespace kelpin::test
