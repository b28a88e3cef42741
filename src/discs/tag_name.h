#pragma once

#include <string>
#include <string_view>

namespace kelpin {

// The tag file's name for a list: the list name cut by the count |L - 4|,
// plus ".TAG".
std::string tagNameFor(std::string_view listName);

}  // namespace kelpin
