/*
 * Declares the thanks line and the screen that shows it before answering End.
 */
#pragma once

#include <string_view>

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

inline constexpr std::string_view closingThanks = "Thanks For Using Kelpin From Quarvel BBS";

NextScreen showClosingScreen(Session& session);

}  // namespace kelpin
