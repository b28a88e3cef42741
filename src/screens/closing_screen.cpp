/*
 * Prints four lines from row 10 down, indented by fixed widths and each in its own colour, then
 * answers End without waiting for a key.
 */
#include "screens/closing_screen.h"

#include "console/colours.h"
#include "state/text.h"

namespace kelpin {

namespace {
// The maker's lines; the product's own, plainly fictional.
constexpr const char* makerTownAndState = "Quarvel Point, Oregon";
constexpr const char* makerTelephone = "(503) 555-0147";
constexpr const char* copyrightNotice = "Copyright (C) 2026 The Kelpin Developers";
}  // namespace

NextScreen showClosingScreen(Session& session) {
    Console& console = session.console;
    console.clearScreen();
    console.moveTo(10, 1);
    console.setColour(colour::lightRed, colour::black);
    console.printLine(spaces(19) + std::string(closingThanks));
    console.setColour(colour::brightWhite, colour::black);
    console.printLine(spaces(33) + makerTownAndState);
    console.setColour(colour::lightBlue, colour::black);
    console.printLine(spaces(33) + makerTelephone);
    console.setColour(colour::lightCyan, colour::black);
    console.printLine(spaces(20) + copyrightNotice);
    // The menu's F and paging past the last line both lead here with the list not closed, so it is
    // closed here, if open.
    if (session.state.listFile.isOpen()) session.state.listFile.close();
    return NextScreen::End;
}

}  // namespace kelpin
