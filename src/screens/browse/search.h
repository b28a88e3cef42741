#pragma once

#include <string_view>

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// The prompt for the string, which ends in a blank; the question at each
// matching line; the line shown when the list ends.
inline constexpr std::string_view searchPrompt = "Enter The String to Search For: ";
inline constexpr std::string_view hitQuestion = "What Do You Want To Do With This File";
inline constexpr std::string_view searchEndLine = "End Of FIle";

// Command B: searches the file list and offers each matching file line.
NextScreen searchList(Session& session);

}  // namespace kelpin
