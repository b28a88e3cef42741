#pragma once

#include <cstdint>
#include <string>

#include "discs/area_list.h"
#include "files/text_file.h"

namespace kelpin {

// Which screen takes a failing file or device operation.
enum class FailureRoute { NotFound, Printer };

// The one state record of a run, shared by every screen and command.
struct AppState {
    std::string listName;
    std::string tagName;
    // Where the tag file lies: beside the list, or in the user's data folder.
    AppendPlace tagPlace;
    // Where the list's tags lie, beside the list first: tagPlace, and the
    // other place where an earlier run, its folder then able to hold the tag
    // file or not, left one.
    std::vector<AppendPlace> tagPlaces;
    std::string headerLine;
    // Said on standard error when the program ends; before the handles, which
    // add to it, so that it outlives them.
    EndNotes endNotes;
    TextFile listFile;
    // A disc's list of areas: the heading of each area, by position in
    // listFile; none for a single list.
    std::vector<AreaHeading> areaHeadings;
    TextFile tagFile;
    FailureRoute failureRoute = FailureRoute::NotFound;
    // With --entries: a hit in a file's description, or a description
    // line's letter, stands for the file's whole entry (search/file_entries.h).
    bool entries = false;
    // Hits of the running search; not held to 16 bits, so a huge list shows
    // its true count.
    std::int64_t foundCount = 0;
};

}  // namespace kelpin
