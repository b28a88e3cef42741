#pragma once

#include <string>

#include "bench_report.h"

namespace kelpin::bench {

// Copying 1,000 tagged files off a list's folder: `kelpin --copy` against
// `cp` of the same files, and against `cp` followed by `sync -f`, which
// makes the copies as durable as kelpin's; alternating runs.
void measureCopySpeed(const std::string& kelpin, const Sizes& sizes, Report& report);

}  // namespace kelpin::bench
