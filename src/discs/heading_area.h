#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelpin {

// The folders that an area's heading line names, from the disc's root:
// "path: \BEEHIVE\GAMES" gives BEEHIVE and GAMES, "path: \" none. Both '\'
// and '/' separate them; blanks around the path are no part of it.
std::vector<std::string> headingArea(std::string_view heading);

}  // namespace kelpin
