#include "screens/tagfile/erase_tag_file.h"

#include <optional>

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
    // Emptied in place under the lock, waiting for it as a tag does: a tag
    // another run has under way finishes first and goes with the rest, and
    // a run that holds the file open appends after the header, which is
    // this run's.
    // The other place's file, which an earlier run left, likewise; one that
    // cannot be emptied (its share remounted read-only) keeps the others
    // from nothing, and its failure is shown once they are done.
    std::optional<FileError> failed;
    for (const AppendPlace& place : state.tagPlaces) {
        try {
            if (place.name == state.tagPlace.name) {
                state.tagFile.emptyTo(state.headerLine);
            } else {
                TextFile other = openForAppending(place);
                other.emptyTo(state.headerLine);
                other.close();
            }
        } catch (const FileError& error) {
            if (!failed) failed = error;
        }
    }
    if (failed) throw *failed;

    // No colour of its own: the menu's question left light magenta in force.
    console.moveTo(10, erasedColumn);
    console.printLine(erasedLine(shownTagName(state)));
    console.pause(2);
    return NextScreen::MainMenu;
}

}  // namespace kelpin
