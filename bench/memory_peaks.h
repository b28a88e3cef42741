#pragma once

#include <string>

#include "bench_report.h"

namespace kelpin::bench {

// kelpin's peak resident memory: searching a large list against a 1 MiB
// one; paging, searching, tagging and printing a list of very long lines
// against the same on a 1 MiB list; searching a list that is one huge line.
void measureMemory(const std::string& kelpin, const Sizes& sizes, Report& report);

}  // namespace kelpin::bench
