/*
 * Drives the program as a loop over screens: runScreen maps a Screen value to its function, and
 * the value that function returns is the next to run. What must outlast a screen travels in the
 * shared Session, including the failure route that picks the screen to go to after a FileError.
 */
#include "core/screen_loop.h"

#include "browse/search.h"
#include "browse/view_and_tag.h"
#include "core/closing_screen.h"
#include "core/main_menu.h"
#include "core/not_found.h"
#include "core/start_up.h"
#include "platform/file_error.h"
#include "tagfile/erase_tag_file.h"
#include "tagfile/print_tag_file.h"
#include "tagfile/view_tag_file.h"

namespace kelpin {

Screen runScreen(Screen screen, Session& session) {
    switch (screen) {
    case Screen::StartUp: return startUp(session);
    case Screen::MainMenu: return showMainMenu(session);
    case Screen::NotFound: return showNotFound(session);
    case Screen::PrinterFailure: return showPrinterFailure(session);
    case Screen::Closing: return showClosingScreen(session);
    case Screen::ViewAndTagList: return viewAndTagList(session);
    case Screen::SearchList: return searchList(session);
    case Screen::ViewTagFile: return viewTagFile(session);
    case Screen::PrintTagFile: return printTagFile(session);
    case Screen::EraseTagFile: return eraseTagFile(session);
    // End has no function of its own; it shares the return below, which also covers a value
    // outside the enumeration.
    case Screen::End: break;
    }
    return Screen::End;
}

void runProgram(Session& session) {
    session.console.clearScreen();
    Screen next = Screen::StartUp;
    while (next != Screen::End) {
        // The try sits inside the loop, so a FileError only changes the next screen and the loop
        // goes on. Any other exception leaves runProgram and skips the final present().
        try {
            next = runScreen(next, session);
        } catch (const FileError&) {
            // What was under way is abandoned, never resumed.
            next = session.state.failureRoute == FailureRoute::Printer ? Screen::PrinterFailure
                                                                       : Screen::NotFound;
        }
    }
    // The closing screen stays in view once the program has ended.
    session.console.present();
}

}  // namespace kelpin
