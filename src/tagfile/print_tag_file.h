#pragma once

#include "core/screen.h"
#include "core/session.h"

namespace kelpin {

// Command D: copies the tag file to the printer.
Screen printTagFile(Session& session);
// The screen of the printer failure route.
Screen showPrinterFailure(Session& session);

}  // namespace kelpin
