#pragma once

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

NextScreen showClosingScreen(Session& session);

}  // namespace kelpin
