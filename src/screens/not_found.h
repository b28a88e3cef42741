/*
 * Holds the wording of the not-found screen and declares the function that shows it and returns
 * the screen to go to next.
 */
#pragma once

#include <string_view>

#include "state/next_screen.h"
#include "state/session.h"

namespace kelpin {

// The screen's two lines and its question.
inline constexpr std::string_view notFoundLine = "The File Name You Entered Was Not Found.  Please Try Again!";
inline constexpr std::string_view notFoundQuitLine = "You May Press <X> To Quit And Look For The Correct File Name.";
inline constexpr std::string_view notFoundQuestion = "Any Other Key Continues.  What Do You Want To Do";

NextScreen showNotFound(Session& session);

}  // namespace kelpin
