#pragma once

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// Command D: copies the tag file to the printer.
NextScreen printTagFile(Session& session);
// The screen of the printer failure route.
NextScreen showPrinterFailure(Session& session);

}  // namespace kelpin
