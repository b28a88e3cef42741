#pragma once

#include <cstddef>
#include <string_view>

namespace kelpin::test {

// The reference for the search's backward line-end scan, going line by line
// from the last back: where the latest line longer than `length` ends, in
// whole lines ended by LF or CR LF; npos when none is.
std::size_t plainLatestLongerThan(std::string_view region, std::size_t length);

}  // namespace kelpin::test
