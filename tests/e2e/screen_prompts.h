#pragma once

// The texts the journeys wait on to know where the program stands: the
// prompts, the questions and the landmarks of the screens they pass through.
// They come from the screens that show them, so a change of wording fails
// the test of that screen, which compares with a literal of its own, and not
// every journey that passes by. Each is as it can be found on the terminal:
// without the blank a prompt ends in, which a row's text drops until
// something is typed behind it. The texts a journey checks as its own
// subject (counts, notices, file names) stay in that journey.

#include <string>
#include <string_view>

#include "screens/browse/page_viewer.h"
#include "screens/browse/search.h"
#include "screens/closing_screen.h"
#include "screens/main_menu.h"
#include "screens/not_found.h"
#include "screens/start_up.h"
#include "screens/tagfile/view_tag_file.h"

namespace kelpin::e2e::prompt {

inline std::string asShown(std::string_view text) {
    return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

inline const std::string listName = asShown(listNamePrompt);
inline const std::string mainMenu = asShown(mainMenuQuestion());
inline const std::string mainMenuTitle = asShown(kelpin::mainMenuTitle);
inline const std::string page = asShown(pageQuestion);
inline const std::string searchString = asShown(searchPrompt);
inline const std::string hit = asShown(hitQuestion);
inline const std::string endOfList = asShown(searchEndLine);
inline const std::string tagFileEnd = asShown(tagFileEndLine);
inline const std::string notFound = asShown(notFoundLine);
inline const std::string notFoundChoice = asShown(notFoundQuestion);
inline const std::string closing = asShown(closingThanks);

// The name prompt with a name typed behind it.
inline std::string listNameTyped(std::string_view name) { return std::string(listNamePrompt) + std::string(name); }

}  // namespace kelpin::e2e::prompt
