#pragma once

#include <string_view>

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// The prompt for the list's name, which ends in a blank.
inline constexpr std::string_view listNamePrompt = "Enter the name of the file to search: ";

// The name prompt and the opening of both files.
NextScreen startUp(Session& session);

}  // namespace kelpin
