#pragma once

#include "core/screen.h"
#include "core/session.h"

namespace kelpin {

// Command A: pages through the file list and tags lines by letter.
Screen viewAndTagList(Session& session);

}  // namespace kelpin
