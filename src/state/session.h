#pragma once

#include <optional>
#include <set>
#include <string>

#include "console/console.h"
#include "files/file_error.h"
#include "files/text_file.h"
#include "search/case_fold.h"
#include "state/app_state.h"
#include "state/page_buffer.h"

namespace kelpin {

// Everything a screen works on: the console, the state record, and the
// handles that live for one command but must be reachable from the screens
// that clean up after it.
struct Session {
    explicit Session(Console& console) : console(console) {}

    Console& console;
    AppState state;
    // A name given before the program started (on the command line): the
    // start-up takes it once as the answer to its first prompt.
    std::optional<std::string> firstListName;
    // Which letters the search takes in either case: a to z, and with
    // --fold the code page's letters beyond ASCII too.
    CaseFold caseFold;
    // Where this run's lists have their tags, where that is not just beside
    // the list (tagPlacesNote), each said once when the program ends.
    std::set<std::string> tagPlaceNotes;
    PageBuffer pageBuffer;
    // The tag file viewer's reading handle; the main menu closes it if left open.
    TextFile tagViewerHandle;
    // The print command's handles; the printer failure screen closes them.
    TextFile printReader;
    TextFile printerHandle;
};

// Closes whatever a failed attempt left open, so a retry starts clean.
void resetHandles(Session& session);

// Keeps why the failure failed, "NAME: reason", among the run's end notes,
// once: the failure screens say no more than that something failed. Bounded:
// a user who retries for ever keeps the first reasons and the latest.
void noteFailure(Session& session, const FileError& failure);

}  // namespace kelpin
