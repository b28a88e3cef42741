#pragma once

#include "core/screen.h"
#include "core/session.h"

namespace kelpin {

// Command B: searches the file list and offers each matching file line.
Screen searchList(Session& session);

}  // namespace kelpin
