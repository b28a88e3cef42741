#pragma once

#include "core/screen.h"
#include "core/session.h"

namespace kelpin {

Screen showMainMenu(Session& session);
// The text behind the blanks that centre it on an 80-column row.
std::string centred(std::string_view text);

}  // namespace kelpin
