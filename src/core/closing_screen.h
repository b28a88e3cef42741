/*
 * Declares the run's last screen, whose Screen::End stops the loop.
 */
#pragma once

#include "core/screen.h"
#include "core/session.h"

namespace kelpin {

Screen showClosingScreen(Session& session);

}  // namespace kelpin
