/*
 * Reports that a file was not found and turns the answer into the next screen: x or X leads to
 * closing, anything else, even an empty answer, back to start-up.
 */
#include "screens/not_found.h"

#include "console/colours.h"
#include "state/text.h"

namespace kelpin {

NextScreen showNotFound(Session& session) {
    resetHandles(session);
    Console& console = session.console;
    console.beep();
    console.clearScreen();
    console.moveTo(6, 1);
    console.setColour(colour::lightRed, colour::black);
    console.printLine(notFoundLine);
    console.printLine(notFoundQuitLine);
    console.moveTo(9, 1);
    console.setColour(colour::lightGreen, colour::black);
    // Keys typed before the failure was known must not answer it unseen.
    console.dropTypedKeys();
    const std::string answer = console.ask(notFoundQuestion);
    if (upper(answer) == "X") return NextScreen::Closing;
    // Start-up's prompt does not clear the screen itself.
    console.clearScreen();
    return NextScreen::StartUp;
}

}  // namespace kelpin
