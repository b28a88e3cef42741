#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_report.h"

namespace kelpin::bench {

// One shape of list the search is measured on: how to write it, and the
// strings searched for in it (each found nowhere).
struct Shape {
    std::string key;  // its name on a command line
    std::string name;
    std::function<void(const std::string& path)> write;
    std::vector<std::string_view> searches;
};

// Each writer holds its size, so the shapes outlive `sizes`.
std::vector<Shape> listShapes(const Sizes& sizes);

inline constexpr const char* realisticKey = "realistic";
inline constexpr const char* twelveKey = "twelve";
inline constexpr const char* europeanKey = "cp437";
// What each list is called in its temporary directory.
inline constexpr const char* listName = "LIST.LST";

}  // namespace kelpin::bench
