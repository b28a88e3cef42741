#pragma once

#include <string_view>

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// The two lines above the prompt for the list's name, and the prompt, which
// ends in a blank.
inline constexpr std::string_view listNameNeeded = "Kelpin Needs The Name Of The BBS File List You Wish To Work With.";
inline constexpr std::string_view listNamePathHint = "The File List May Be In Any Directory, But Please Add The Path.";
inline constexpr std::string_view listNamePrompt = "Enter the name of the file to search: ";

// The name prompt and the opening of both files.
NextScreen startUp(Session& session);

}  // namespace kelpin
