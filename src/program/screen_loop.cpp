/*
 * Runs the program as a chain of screens: each screen function returns the screen to run next, and
 * the loop runs that one until it gets End. Screens share state only through the session passed to
 * each. A FileError ends the current screen, and the loop picks the next one itself.
 */
#include "program/screen_loop.h"

#include "files/file_error.h"
#include "files/file_lock.h"
#include "screens/browse/search.h"
#include "screens/browse/view_and_tag.h"
#include "screens/closing_screen.h"
#include "screens/main_menu.h"
#include "screens/not_found.h"
#include "screens/start_up.h"
#include "screens/tagfile/erase_tag_file.h"
#include "screens/tagfile/print_tag_file.h"
#include "screens/tagfile/view_tag_file.h"

namespace kelpin {

NextScreen runScreen(NextScreen screen, Session& session) {
    switch (screen) {
    case NextScreen::StartUp: return startUp(session);
    case NextScreen::MainMenu: return showMainMenu(session);
    case NextScreen::NotFound: return showNotFound(session);
    case NextScreen::PrinterFailure: return showPrinterFailure(session);
    case NextScreen::Closing: return showClosingScreen(session);
    case NextScreen::ViewAndTagList: return viewAndTagList(session);
    case NextScreen::SearchList: return searchList(session);
    case NextScreen::ViewTagFile: return viewTagFile(session);
    case NextScreen::PrintTagFile: return printTagFile(session);
    case NextScreen::EraseTagFile: return eraseTagFile(session);
    // End has no screen of its own; it shares the return below with any value outside the
    // enumerators.
    case NextScreen::End: break;
    }
    return NextScreen::End;
}

void runProgram(Session& session) {
    // Named, so that it lives until runProgram returns and covers every screen.
    const LockWaitsShownOn lockWaits(session.console);
    session.console.clearScreen();
    NextScreen next = NextScreen::StartUp;
    while (next != NextScreen::End) {
        // Inside the loop, so a FileError costs one screen, not the run; other exceptions leave
        // runProgram.
        try {
            next = runScreen(next, session);
        } catch (const FileError& failure) {
            noteFailure(session, failure);
            // What was under way is abandoned, never resumed.
            next =
                session.state.failureRoute == FailureRoute::Printer ? NextScreen::PrinterFailure : NextScreen::NotFound;
        }
    }
    // The closing screen stays in view once the program has ended.
    session.console.present();
}

}  // namespace kelpin
