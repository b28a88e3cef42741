#pragma once

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// Command A: pages through the file list and tags lines by letter.
NextScreen viewAndTagList(Session& session);

}  // namespace kelpin
