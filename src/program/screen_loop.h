#pragma once

#include "console/console.h"
#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// Runs one screen and returns the one to run next.
NextScreen runScreen(NextScreen screen, Session& session);

// The whole program on the session's console: from the first clear of the
// screen to the closing screen. A FileError from any screen passes control to
// the screen of the failure route in force.
void runProgram(Session& session);

}  // namespace kelpin
