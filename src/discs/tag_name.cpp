/*
 * Builds the name by length alone, without looking for a dot.
 */
#include "discs/tag_name.h"

namespace kelpin {

std::string tagNameFor(std::string_view listName) {
    const std::size_t length = listName.size();
    // "LIST.TXT" keeps 4 of 8, "ABC" keeps 1.
    const std::size_t keep = length >= 4 ? length - 4 : 4 - length;
    return std::string(listName.substr(0, keep)) + ".TAG";
}

}  // namespace kelpin
