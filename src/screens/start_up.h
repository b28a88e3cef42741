#pragma once

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// The name prompt and the opening of both files.
NextScreen startUp(Session& session);

}  // namespace kelpin
