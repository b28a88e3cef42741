#include "screens/tagfile/erase_tag_file.h"

#include "state/text.h"

namespace kelpin {

std::string erasedLine(std::string_view tagName) { return std::string(tagName) + " Has Been Erased!"; }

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
    console.moveTo(10, 25);
    console.printLine(erasedLine(upper(state.tagName)));
    console.pause(2);
    return NextScreen::MainMenu;
}

}  // namespace kelpin
