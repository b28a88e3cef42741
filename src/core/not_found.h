/*
 * Declares the screen for a FileError outside the printer route.
 */
#pragma once

#include "core/screen.h"
#include "core/session.h"

namespace kelpin {

Screen showNotFound(Session& session);

}  // namespace kelpin
