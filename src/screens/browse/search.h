#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// The prompt for the string, which ends in a blank.
inline constexpr std::string_view searchPrompt = "Enter The String to Search For: ";
// The progress display's heading, which the byte position follows: a list
// name too long for the row, with the digits of the list's last position,
// shortened from its left.
std::string progressHeading(std::string_view listName, std::string_view shownString, std::int64_t listLength);
// A matching line's heading: where it ends and how often the string was found.
std::string hitHeading(std::string_view shownString, std::int64_t position, std::int64_t foundCount);
// What the keys do at a matching line, and the question after it.
inline constexpr std::string_view hitChoicesLine =
    "You May Press < T > To Tag For Your FileList < S > To Skip Or < Q > To Quit!";
inline constexpr std::string_view hitQuestion = "What Do You Want To Do With This File";
// The line shown when the list ends.
inline constexpr std::string_view searchEndLine = "End Of FIle";

// Command B: searches the file list and offers each matching file line.
NextScreen searchList(Session& session);

}  // namespace kelpin
