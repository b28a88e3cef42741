#pragma once

#include <string>
#include <string_view>

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// The line that says the tag file of that name is erased, from column 25 on:
// a name too long for the row shortened from its left.
std::string erasedLine(std::string_view tagName);

// Command E: erases the tag file back to its header line.
NextScreen eraseTagFile(Session& session);

}  // namespace kelpin
