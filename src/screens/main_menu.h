#pragma once

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

NextScreen showMainMenu(Session& session);
}  // namespace kelpin
