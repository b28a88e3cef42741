#pragma once

#include "core/screen.h"
#include "core/session.h"

namespace kelpin {

// The name prompt and the opening of both files.
Screen startUp(Session& session);
// The tag file's name: the list name cut by the count |L - 4|, plus ".TAG".
std::string tagNameFor(std::string_view listName);
std::string headerLineFor(std::string_view listName, std::string_view date, std::string_view time);
// Closes the tag file and opens it again for appending, so that what was
// written is on disk before anything else is asked.
void reopenTagFile(AppState& state);
// Closes whatever a failed attempt left open, so a retry starts clean.
void resetHandles(Session& session);

}  // namespace kelpin
