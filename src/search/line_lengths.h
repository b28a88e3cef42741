#pragma once

#include <cstddef>
#include <string_view>

#include "search/line_end_summary.h"
#include "search/vector_width.h"

namespace kelpin {

// The latest line longer than `length`, found from the region's summary
// where it tells lines that long, else from the bytes.
// Requires: region is whole lines, each ended by LF or CR LF; summary, where
// given, was taken of text starting where the region starts.
// Returns: the index where that line's content ends, or npos.
std::size_t latestLineLongerThan(std::string_view region, std::size_t length, VectorWidth width = widestVectorWidth(),
                                 SummarizedBlocks summary = {});

// Whether the region may hold a run of `wanted` bytes or more without an LF.
// Requires: wanted is 31 to 63.
// Returns: true where one lies in it, and otherwise only
// when a 16-byte piece at a multiple of 16, before the last multiple of 64,
// holds no LF. A few steps per 64 bytes, whatever the lines: the cheap test
// that no line of the region is longer than wanted - 1.
bool mayHoldRunWithoutLineFeed(std::string_view region, std::size_t wanted, VectorWidth width = widestVectorWidth());

}  // namespace kelpin
