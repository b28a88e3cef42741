#include "screens/start_up.h"

#include <cstdlib>
#include <utility>

#include "console/colours.h"
#include "discs/area_list.h"
#include "state/tag_file_rules.h"
#include "state/text.h"

namespace kelpin {

namespace {

std::string promptForListName(Console& console) {
    for (;;) {
        console.setColour(colour::lightGreen, colour::black);
        console.moveTo(6, 1);
        console.printLine(listNameNeeded);
        console.moveTo(7, 1);
        console.printLine(listNamePathHint);
        console.moveTo(9, 1);
        console.setColour(colour::yellow, colour::black);
        std::string typed = console.readLine(listNamePrompt);
        if (!typed.empty()) return typed;
    }
}

// The name given at the start stands for the first answer, and the prompt is
// not shown; after that the prompt asks.
std::string listNameFor(Session& session) {
    if (std::optional<std::string> given = std::exchange(session.firstListName, std::nullopt)) return *given;
    return promptForListName(session.console);
}

// A list is read as it is; a disc, or a list compressed whole, as the one
// list made of it in memory.
TextFile openList(const DiscName& name, AppState& state) {
    state.areaHeadings.clear();
    if (name.kind == NameKind::list) return openForReading(name.given);
    AreaList list = name.isDisc() ? readAreaList(name) : readCompressedList(name);
    state.areaHeadings = std::move(list.headings);
    return openForReading(std::move(list.file), name.given);
}

}  // namespace

NextScreen startUp(Session& session) {
    resetHandles(session);
    Console& console = session.console;
    AppState& state = session.state;

    state.listName = upper(listNameFor(session));
    const std::string date = console.dateText();
    const std::string time = console.timeText();
    state.headerLine = headerLineFor(state.listName, date, time);

    state.failureRoute = FailureRoute::NotFound;
    const DiscName name = describeName(state.listName);
    state.tagName = name.tagName;
    state.listFile = openList(name, state);
    // An empty tag file gets the header line as it is opened, decided under
    // the lock, so of two runs starting together only one writes it.
    openTagFile(state);
    if (auto note = tagPlacesNote(state)) session.tagPlaceNotes.insert(std::move(*note));
    return NextScreen::MainMenu;
}

}  // namespace kelpin
