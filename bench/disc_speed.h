#pragma once

#include <string>

#include "bench_report.h"

namespace kelpin::bench {

// A disc of 600 areas as a folder tree, as its ISO image, and a shelf of 20
// such images: kelpin opening each to the main menu and searching it to
// "End Of FIle" for a string found nowhere, against rg over the tree's lists
// and bsdtar of the image's lists into rg; kelpin's peak memory against the
// lists' bytes.
void measureDiscs(const std::string& kelpin, const Sizes& sizes, Report& report);

}  // namespace kelpin::bench
