#pragma once

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// Command C: shows the tag file a screenful at a time.
NextScreen viewTagFile(Session& session);

}  // namespace kelpin
