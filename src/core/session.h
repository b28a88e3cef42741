#pragma once

#include "browse/page_buffer.h"
#include "core/app_state.h"
#include "platform/console.h"
#include "platform/text_file.h"

namespace kelpin {

// Everything a screen works on: the console, the state record, and the
// handles that live for one command but must be reachable from the screens
// that clean up after it.
struct Session {
    explicit Session(Console& console) : console(console) {}

    Console& console;
    AppState state;
    PageBuffer pageBuffer;
    // The tag file viewer's reading handle; the main menu closes it if left open.
    TextFile tagViewerHandle;
    // The print command's handles; the printer failure screen closes them.
    TextFile printReader;
    TextFile printerHandle;
};

}  // namespace kelpin
