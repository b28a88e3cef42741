#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "discs/wanted_files.h"

namespace kelpin {

// The one line that ends a copy, without its line end: how many were copied
// and were there already, then each kind of file not copied with its names
// (and why, where there is more to say), names as a terminal may show them:
// "12 copied to out, 2 already there, 1 not found: FOO.ARC".
std::string copySummary(const std::vector<WantedFile>& files, std::string_view destination);

// Whether every file is in the folder copied to, copied or there already.
bool allCopied(const std::vector<WantedFile>& files);

}  // namespace kelpin
