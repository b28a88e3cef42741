#pragma once

#include <string>
#include <string_view>

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

inline constexpr std::string_view mainMenuTitle = "KelPin Main Menu";
// The menu's question, which names the letters of its first and last
// commands and ends in a blank.
std::string mainMenuQuestion();

NextScreen showMainMenu(Session& session);

}  // namespace kelpin
