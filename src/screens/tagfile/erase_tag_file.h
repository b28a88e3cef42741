#pragma once

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// Command E: erases the tag file back to its header line.
NextScreen eraseTagFile(Session& session);

}  // namespace kelpin
