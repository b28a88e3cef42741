#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "discs/disc_tree.h"
#include "files/posix_io.h"

namespace kelpin {

// An area's heading line in the list of areas, and where it starts.
struct AreaHeading {
    // 0-based offset of the heading line in the list.
    std::int64_t start;
    std::string line;
};

// What the screens read for a disc or a compressed list: one list, in an
// anonymous file in memory, sealed so that it can be mapped as any list, and
// the headings in it, by position (none for a single list).
struct AreaList {
    UniqueFd file;
    std::vector<AreaHeading> headings;
};

// The heading line whose area holds the line that starts at offset; null
// before the first heading.
const AreaHeading* headingOver(const std::vector<AreaHeading>& headings, std::int64_t offset);

// The heading of the area the folders name: "path: \BEEHIVE\GAMES", or
// "path: \" for the disc's root.
std::string headingFor(const std::vector<std::string>& area);
// The folders a heading line names, as headingFor writes them or a master
// list does: "path: \BEEHIVE\GAMES" gives BEEHIVE and GAMES, "path: \" none.
// Both '\' and '/' separate them; blanks around the path are no part of it.
std::vector<std::string> headingArea(std::string_view heading);

// The disc as one list. Its root's list, where it holds headings of its own,
// is the disc's index and the whole list; else each folder's list (the best
// of the BBS names it holds) follows its heading, the areas depth first by
// name without regard to case. A disc without a list, or whose lists pass
// disc_limit::areaListBytes, throws FileError saying so, as the walk does.
AreaList readAreaList(const DiscName& disc);

// The list inside a list compressed whole.
AreaList readCompressedList(const DiscName& disc);

}  // namespace kelpin
