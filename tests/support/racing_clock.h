#pragma once

#include "console/console.h"
#include "console/scripted_terminal.h"

namespace kelpin::test {

// A scripted terminal whose clock moves on by a whole present interval at
// every look, so the console finds a present due at every chance it gets.
struct RacingClock : ScriptedTerminal {
    Millis monotonicMillis() override { return ticks += Console::presentInterval; }
    Millis ticks = 0;
};

}  // namespace kelpin::test
