#include "screens/tagfile/erase_tag_file.h"

#include "console/fitted_name.h"
#include "state/tag_file_rules.h"

namespace kelpin {

namespace {

constexpr int erasedColumn = 25;

}  // namespace

std::string erasedLine(std::string_view tagName) {
    return withNameFitted("", tagName, " Has Been Erased!", screenColumns - erasedColumn + 1);
}

NextScreen eraseTagFile(Session& session) {
    Console& console = session.console;
    AppState& state = session.state;

    console.clearScreen();
    state.tagFile.close();
    removeFile(state.tagPlace.name);
    // The new, empty file gets the header of the start-up, unchanged, so it
    // keeps that date and time; a file another run made meanwhile has one.
    state.tagFile = openForAppending(state.tagPlace, state.headerLine, &state.endNotes);

    // No colour of its own: the menu's question left light magenta in force.
    console.moveTo(10, erasedColumn);
    console.printLine(erasedLine(shownTagName(state)));
    console.pause(2);
    return NextScreen::MainMenu;
}

}  // namespace kelpin
