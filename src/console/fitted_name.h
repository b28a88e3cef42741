#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/screen_model.h"

namespace kelpin {

// What marks a name shortened from its left.
inline constexpr std::string_view shortenedMark = "...";

// before + name + after, where the whole would be wider than `width` cells
// the name shortened from its left behind "...": the end of a path names the
// file, and a row that names a list or a tag file never runs into the next.
// A name that fits is left whole.
std::string withNameFitted(std::string_view before, std::string_view name, std::string_view after,
                           std::size_t width = screenColumns);

}  // namespace kelpin
