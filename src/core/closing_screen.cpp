/*
 * Draws the farewell lines and closes the list file if it is still open. The Screen::End it
 * returns stops the loop in runProgram, which then presents the console, so the text drawn here is
 * what stays in view.
 */
#include "core/closing_screen.h"

#include "core/text.h"

namespace kelpin {

namespace {
// The maker's lines; the product's own, plainly fictional.
constexpr const char* makerTownAndState = "Quarvel Point, Oregon";
constexpr const char* makerTelephone = "(503) 555-0147";
constexpr const char* copyrightNotice = "Copyright (C) 2026 The Kelpin Developers";
}  // namespace

Screen showClosingScreen(Session& session) {
    Console& console = session.console;
    console.clearScreen();
    console.moveTo(10, 1);
    console.setColour(12, 0);
    console.printLine(spaces(19) + "Thanks For Using Kelpin From Quarvel BBS");
    console.setColour(15, 0);
    console.printLine(spaces(33) + makerTownAndState);
    console.setColour(9, 0);
    console.printLine(spaces(33) + makerTelephone);
    console.setColour(11, 0);
    console.printLine(spaces(20) + copyrightNotice);
    // startUp opens this file and leaves it open on success, for later screens to use.
    if (session.state.listFile.isOpen()) session.state.listFile.close();
    return Screen::End;
}

}  // namespace kelpin
