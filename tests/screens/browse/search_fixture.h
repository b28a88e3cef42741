#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/scripted_terminal.h"
#include "screens/browse/search.h"
#include "state/session.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace kelpin::test {

inline const std::string searchHeader = "<<<  Files Tagged From FILES.LST On 03-07-1993 At 21:05:09  >>>\r\n";
inline const std::string hitQuestion = "You May Press < T > To Tag For Your FileList < S > To Skip Or < Q > To Quit!";
inline const std::string hitPrompt = "What Do You Want To Do With This File? ";

// A session on FILES.LST in a directory of its own, its tag file holding the
// header line, ready for the search command.
class SearchFixture : public ::testing::Test {
protected:
    void openList(std::string_view bytes) {
        writeBytes("FILES.LST", bytes);
        writeBytes("FILES.TAG", searchHeader);
        session.state.listName = "FILES.LST";
        session.state.tagName = "FILES.TAG";
        session.state.listFile = openForReading("FILES.LST");
        session.state.tagFile = openForAppending("FILES.TAG");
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

    TempDir dir;
    ScriptedTerminal terminal;
    Console console{terminal};
    Session session{console};
};

// The row begins with the text, each of its cells in the colour on black.
inline ::testing::AssertionResult rowStarts(const ScreenModel& screen, int row, std::string_view text, int colour) {
    const std::string shown = screen.rowText(row);
    if (!shown.starts_with(text)) {
        return ::testing::AssertionFailure()
               << "row " << row << " is \"" << shown << "\", expected it to begin \"" << text << "\"";
    }
    for (std::size_t column = 1; column <= text.size(); ++column) {
        const Cell& cell = screen.cell(row, static_cast<int>(column));
        if (cell.foreground != colour || cell.background != 0) {
            return ::testing::AssertionFailure()
                   << "row " << row << " column " << column << " has colour " << int{cell.foreground} << " on "
                   << int{cell.background} << ", expected " << colour << " on 0";
        }
    }
    return ::testing::AssertionSuccess();
}

// The row holds the text and blanks after it to column 80, the text's cells
// in the colour.
inline ::testing::AssertionResult rowIsOnly(const ScreenModel& screen, int row, std::string_view text, int colour) {
    std::string whole(text);
    whole.resize(screenColumns, ' ');
    if (screen.rowText(row) != whole) {
        return ::testing::AssertionFailure()
               << "row " << row << " is \"" << screen.rowText(row) << "\", expected \"" << whole << "\"";
    }
    return rowStarts(screen, row, text, colour);
}

}  // namespace kelpin::test
