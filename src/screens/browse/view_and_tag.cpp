#include "screens/browse/view_and_tag.h"

#include "console/colours.h"
#include "screens/browse/page_viewer.h"

namespace kelpin {

NextScreen viewAndTagList(Session& session) {
    Console& console = session.console;
    TextFile& listFile = session.state.listFile;
    for (;;) {
        console.clearScreen();
        console.setColour(colour::lightGreen, colour::black);
        // Asking for a page past the last line ends the run.
        if (listFile.atEnd()) return NextScreen::Closing;
        readPage(listFile, session.pageBuffer);
        if (showPage(session) == PageExit::Quit) return NextScreen::MainMenu;
    }
}

}  // namespace kelpin
