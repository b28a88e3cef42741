#pragma once

#include "core/screen.h"
#include "core/session.h"
#include "platform/console.h"

namespace kelpin {

// Runs one screen and returns the one to run next.
Screen runScreen(Screen screen, Session& session);

// The whole program on the session's console: from the first clear of the
// screen to the closing screen. A FileError from any screen passes control to
// the screen of the failure route in force.
void runProgram(Session& session);

}  // namespace kelpin
