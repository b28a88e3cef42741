/*
 * Splits the path of a heading line into its folder names, after cutting off the start and the
 * blanks around it.
 */
#include "discs/heading_area.h"

#include <algorithm>

#include "discs/list_names.h"

namespace kelpin {

std::vector<std::string> headingArea(std::string_view heading) {
    // The min keeps substr from throwing on a heading shorter than its start.
    std::string_view path = heading.substr(std::min(heading.size(), headingStart.size()));
    const std::size_t first = path.find_first_not_of(" \t");
    path = first == std::string_view::npos ? std::string_view{} : path.substr(first);
    while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.remove_suffix(1);
    std::vector<std::string> folders;
    while (!path.empty()) {
        const std::size_t end = std::min(path.find_first_of("\\/"), path.size());
        // A leading or doubled separator gives an empty part, which is skipped.
        if (end > 0) folders.emplace_back(path.substr(0, end));
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return folders;
}

}  // namespace kelpin
