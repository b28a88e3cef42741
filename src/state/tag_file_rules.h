#pragma once

#include <string>
#include <string_view>

#include "discs/tag_name.h"
#include "state/app_state.h"

namespace kelpin {

std::string headerLineFor(std::string_view listName, std::string_view date, std::string_view time);
// Decides where the tag file lies (tagPlace) and opens it for appending; an
// empty tag file gets the header line.
void openTagFile(AppState& state);
// Closes the tag file and opens it again for appending; a tag file found
// empty gets the header line.
void reopenTagFile(AppState& state);

}  // namespace kelpin
