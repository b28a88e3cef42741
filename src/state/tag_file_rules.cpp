#include "state/tag_file_rules.h"

#include "state/text.h"

namespace kelpin {

std::string headerLineFor(std::string_view listName, std::string_view date, std::string_view time) {
    std::string header = "<<<  Files Tagged From ";
    header += listName;
    header += " On ";
    header += date;
    header += " At ";
    header += time;
    header += "  >>>";
    return header;
}

void openTagFile(AppState& state) {
    state.tagPlace = placeForAppending(state.tagName);
    state.tagFile = openForAppending(state.tagPlace, state.headerLine, &state.endNotes);
}

void reopenTagFile(AppState& state) {
    state.tagFile.close();
    state.tagFile = openForAppending(state.tagPlace, state.headerLine, &state.endNotes);
}

}  // namespace kelpin
