#pragma once

#include <string>
#include <string_view>

#include "state/app_state.h"

namespace kelpin {

// The tag file's name: the list name cut by the count |L - 4|, plus ".TAG".
std::string tagNameFor(std::string_view listName);
std::string headerLineFor(std::string_view listName, std::string_view date, std::string_view time);
// Decides where the tag file lies (tagPlace) and opens it for appending; an
// empty tag file gets the header line.
void openTagFile(AppState& state);
// Closes the tag file and opens it again for appending; a tag file found
// empty gets the header line.
void reopenTagFile(AppState& state);

}  // namespace kelpin
