#include "screens/tagfile/print_tag_file.h"

#include "console/colours.h"
#include "files/file_error.h"
#include "state/tag_file_rules.h"
#include "state/text.h"

namespace kelpin {

namespace {

// The printer is closed with a full close even after a failure: that still
// hands the spooler whatever was written and waits for it, so an lp that
// failed is reaped. The failure it reports again is the one already shown.
void closePrinterAfterFailure(TextFile& printer) {
    if (!printer.isOpen()) return;
    try {
        printer.close();
    } catch (const FileError&) {
        // The handle is released all the same.
    }
}

}  // namespace

NextScreen printTagFile(Session& session) {
    AppState& state = session.state;

    // Any failure from here on is the printer's screen, whatever its cause.
    state.failureRoute = FailureRoute::Printer;
    // The job carries the tag file's name; it reaches the spooler with the
    // first line.
    session.printerHandle = openPrinter(state.tagName);
    // Tags in two places go in one job, each file under the line that names
    // its place.
    const bool named = state.tagPlaces.size() > 1;
    for (const AppendPlace& place : state.tagPlaces) {
        session.printReader = openForReading(place);
        if (named) session.printerHandle.writeLine(tagPlaceLine(place));
        // Read before testing the end: a tag file without data fails at
        // once, before any job has started.
        do {
            const HeldLine line = session.printReader.readLine();
            session.printerHandle.writeLine(line, session.printReader);
        } while (!session.printReader.atEnd());
        session.printReader.close();
    }
    session.printerHandle.close();
    // The spooler ran beside the screen: draw all of it again.
    session.console.redrawWhole();

    // Printing is over, so later failures elsewhere go to the not-found screen.
    state.failureRoute = FailureRoute::NotFound;
    return NextScreen::MainMenu;
}

NextScreen showPrinterFailure(Session& session) {
    Console& console = session.console;

    // Either handle may be closed already: the failure can come before it was
    // opened, from its own close, or from outside printing.
    closePrinterAfterFailure(session.printerHandle);
    if (session.printReader.isOpen()) session.printReader.closeQuietly();

    console.clearScreen();
    console.moveTo(10, 1);
    console.setColour(colour::lightRed, colour::black);
    console.printLine(spaces(22) + std::string(printerFailureLine));
    // Keys typed while printing must not cut the message short unseen.
    console.dropTypedKeys();
    console.redrawWhole();

    console.pause(3);
    session.state.failureRoute = FailureRoute::NotFound;
    return NextScreen::MainMenu;
}

}  // namespace kelpin
