#pragma once

#include "core/screen.h"
#include "core/session.h"

namespace kelpin {

// Command C: shows the tag file a screenful at a time.
Screen viewTagFile(Session& session);

}  // namespace kelpin
