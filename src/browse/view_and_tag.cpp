#include "browse/view_and_tag.h"

#include "browse/page_viewer.h"
#include "platform/colours.h"

namespace kelpin {

Screen viewAndTagList(Session& session) {
    Console& console = session.console;
    TextFile& listFile = session.state.listFile;
    for (;;) {
        console.clearScreen();
        console.setColour(colour::lightGreen, colour::black);
        // Asking for a page past the last line ends the run.
        if (listFile.atEnd()) return Screen::Closing;
        readPage(listFile, session.pageBuffer);
        if (showPage(session) == PageExit::Quit) return Screen::MainMenu;
    }
}

}  // namespace kelpin
