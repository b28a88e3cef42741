#pragma once

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// Command B: searches the file list and offers each matching file line.
NextScreen searchList(Session& session);

}  // namespace kelpin
