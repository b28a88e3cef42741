#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// The menu's texts from the top: the banner, the list's status line with
// its size in kilobytes, the tag file's line, the title, a command's line
// (its letter and what it does) and the question.
inline constexpr std::string_view mainMenuBanner =
    "KelPin BBS File View \\ Tag Utility From Trevanik, Sysop Quarvel BBS";
std::string listStatusLine(std::string_view listName, std::int64_t kilobytes);
std::string tagTargetLine(std::string_view tagName);
inline constexpr std::string_view mainMenuTitle = "KelPin Main Menu";
// The line of the command the letter chooses; "" for a letter of none.
std::string mainMenuCommand(char letter, const AppState& state);
// The menu's question, which names the letters of its first and last
// commands and ends in a blank.
std::string mainMenuQuestion();

NextScreen showMainMenu(Session& session);

}  // namespace kelpin
