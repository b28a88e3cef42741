#pragma once

#include <string_view>

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// The printer failure screen's line.
inline constexpr std::string_view printerFailureLine = "Printer Not Found Or Not Ready!";

// Command D: copies the tag file to the printer.
NextScreen printTagFile(Session& session);
// The screen of the printer failure route.
NextScreen showPrinterFailure(Session& session);

}  // namespace kelpin
