#pragma once

#include <cstddef>
#include <string_view>

#include "search/vector_width.h"

namespace kelpin {

// region: whole lines, each ended by LF or CR LF. The index where the
// content of the latest line longer than `length` ends, or npos.
std::size_t latestLineLongerThan(std::string_view region, std::size_t length, VectorWidth width = widestVectorWidth());

}  // namespace kelpin
