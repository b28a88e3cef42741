#pragma once

#include "core/screen.h"
#include "core/session.h"

namespace kelpin {

// Command E: erases the tag file back to its header line.
Screen eraseTagFile(Session& session);

}  // namespace kelpin
