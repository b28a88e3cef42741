/*
 * Asks for the list's name, derives the tag file's name and header line from it, and opens both
 * files into the session's state for later screens. It begins by closing leftover handles, as it
 * may run again after a failure. A failed open is not handled here: the FileError goes up to
 * runProgram.
 */
#include "core/start_up.h"

#include <cstdlib>

#include "core/text.h"
#include "platform/colours.h"

namespace kelpin {

std::string tagNameFor(std::string_view listName) {
    const std::size_t length = listName.size();
    // The sizes are unsigned, so the smaller is taken from the larger to avoid wrapping round.
    // FILES.LST has 9 characters, keeps 5 and gives FILES.TAG.
    const std::size_t keep = length >= 4 ? length - 4 : 4 - length;
    return std::string(firstChars(listName, keep)) + ".TAG";
}

std::string headerLineFor(std::string_view listName, std::string_view date, std::string_view time) {
    std::string header = "<<<  Files Tagged From ";
    header += listName;
    header += " On ";
    header += date;
    header += " At ";
    header += time;
    header += "  >>>";
    return header;
}

void reopenTagFile(AppState& state) {
    state.tagFile.close();
    state.tagFile = openForAppending(state.tagName);
}

void resetHandles(Session& session) {
    session.state.listFile.closeQuietly();
    session.state.tagFile.closeQuietly();
    session.tagViewerHandle.closeQuietly();
    session.printReader.closeQuietly();
    session.printerHandle.closeQuietly();
}

namespace {

std::string promptForListName(Console& console) {
    for (;;) {
        console.setColour(colour::lightGreen, colour::black);
        console.moveTo(6, 1);
        console.printLine("Kelpin Needs The Name Of The BBS File List You Wish To Work With.");
        console.moveTo(7, 1);
        console.printLine("The File List May Be In Any Directory, But Please Add The Path.");
        console.moveTo(9, 1);
        console.setColour(colour::yellow, colour::black);
        std::string typed = console.readLine("Enter the name of the file to search: ");
        // An empty answer asks again, drawn over the same rows.
        if (!typed.empty()) return typed;
    }
}

}  // namespace

Screen startUp(Session& session) {
    resetHandles(session);
    Console& console = session.console;
    AppState& state = session.state;

    // Put in capitals before the tag name is derived, so both names match: files.lst gives
    // FILES.LST and FILES.TAG.
    state.listName = upper(promptForListName(console));
    state.tagName = tagNameFor(state.listName);
    const std::string date = console.dateText();
    const std::string time = console.timeText();
    state.headerLine = headerLineFor(state.listName, date, time);

    // Set before the opens, because runProgram reads the route when one of them throws; a route
    // left at Printer would lead to the wrong screen.
    state.failureRoute = FailureRoute::NotFound;
    state.listFile = openForReading(state.listName);
    state.tagFile = openForAppending(state.tagName);
    // Only an empty tag file gets the header here; one that already has content is added to as it
    // stands.
    if (state.tagFile.length() == 0) {
        state.tagFile.writeLine(state.headerLine);
        reopenTagFile(state);
    }
    return Screen::MainMenu;
}

}  // namespace kelpin
