#pragma once

// The texts the journeys wait on to know where the program stands: the
// prompts, the questions and the landmarks of the screens they pass through.
// They come from the screens that show them, so a change of wording fails
// the test of that screen, which compares with a literal of its own, and not
// every journey that passes by. Each is as it can be found on the terminal:
// without the blank a prompt ends in, which a row's text drops until
// something is typed behind it. The texts a journey checks as its own
// subject (counts, notices, file names) stay in that journey.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_lock.h"
#include "screens/browse/page_viewer.h"
#include "screens/browse/search.h"
#include "screens/closing_screen.h"
#include "screens/main_menu.h"
#include "screens/not_found.h"
#include "screens/start_up.h"
#include "screens/tagfile/erase_tag_file.h"
#include "screens/tagfile/print_tag_file.h"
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
inline const std::string pageChoices = asShown(pageChoicesLine);
inline const std::string hitChoices = asShown(hitChoicesLine);
inline const std::string tagFileMore = asShown(tagFileMoreLine);
inline const std::string printerFailure = asShown(printerFailureLine);

// The texts that name a file or a count, for the names and figures given.
inline std::string listStatus(std::string_view listName, std::int64_t kilobytes) {
    return listStatusLine(listName, kilobytes);
}
inline std::string searching(std::string_view listName, std::string_view shownString, std::int64_t listLength) {
    return asShown(progressHeading(listName, shownString, listLength));
}
inline std::string found(std::string_view shownString, std::int64_t position, std::int64_t foundCount) {
    return hitHeading(shownString, position, foundCount);
}
inline std::string erased(std::string_view tagName) { return erasedLine(tagName); }
inline std::string lockWait(const std::string& tagName) { return lockWaitNotice(tagName); }

// Whether the row is the heading of the string's count-th hit, at whatever
// byte position: for a journey that does not work the positions out.
inline bool isHitHeading(std::string_view row, std::string_view shownString, std::int64_t foundCount) {
    const std::string at0 = hitHeading(shownString, 0, foundCount);
    const std::string at1 = hitHeading(shownString, 1, foundCount);
    const auto digit = static_cast<std::size_t>(std::mismatch(at0.begin(), at0.end(), at1.begin()).first - at0.begin());
    const std::string_view before = std::string_view(at0).substr(0, digit);
    const std::string_view after = std::string_view(at0).substr(digit + 1);
    if (row.size() <= before.size() + after.size() || !row.starts_with(before) || !row.ends_with(after)) return false;
    const std::string_view position = row.substr(before.size(), row.size() - before.size() - after.size());
    return position.find_first_not_of("0123456789") == std::string_view::npos;
}

// The name prompt with a name typed behind it.
inline std::string listNameTyped(std::string_view name) { return std::string(listNamePrompt) + std::string(name); }

}  // namespace kelpin::e2e::prompt
