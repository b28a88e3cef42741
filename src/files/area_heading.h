#pragma once

#include <string_view>

namespace kelpin {

// A disc's list of areas, and its tag file, begin each area with a heading
// line "path: \AREA\SUB", as the discs' own master lists write it.
inline constexpr std::string_view headingStart = "path:";

// A line that is an area's heading: it begins with "path:", in any case.
constexpr bool isAreaHeading(std::string_view line) {
    if (line.size() < headingStart.size()) return false;
    for (std::size_t i = 0; i < headingStart.size(); ++i) {
        const char c = line[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != headingStart[i]) return false;
    }
    return true;
}

}  // namespace kelpin
