#pragma once

#include <string_view>

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// The line below a full screenful, and the one below the tag file's last.
inline constexpr std::string_view tagFileMoreLine = "Rub A Key For More";
inline constexpr std::string_view tagFileEndLine = "Press Any Key To Continue!";

// Command C: shows the tag file a screenful at a time.
NextScreen viewTagFile(Session& session);

}  // namespace kelpin
