#pragma once

#include <string>

#include "bench_report.h"

namespace kelpin::bench {

// Every shape of list: kelpin's search through the real binary against
// grep -F -i -c (C locale), rg -F -i -c and cat, alternating runs.
void measureSearchSpeed(const std::string& kelpin, const Sizes& sizes, Report& report);

}  // namespace kelpin::bench
