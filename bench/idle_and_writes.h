#pragma once

#include <string>

#include "bench_report.h"

namespace kelpin::bench {

// kelpin waiting at each prompt: how often it is scheduled while nothing
// happens; and how many write() calls it needs to show one page and one hit.
void measureIdleAndWrites(const std::string& kelpin, const Sizes& sizes, Report& report);

}  // namespace kelpin::bench
