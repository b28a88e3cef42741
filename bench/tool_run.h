#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelpin::bench {

struct ToolRun {
    double seconds;             // from the start of the process to its end
    std::string output;         // the first bytes of its standard output
    std::uint64_t outputBytes;  // all of them, counted
    int exitCode;               // -1 when it did not exit normally
};

// Runs the command (looked up on PATH) with exactly this environment, its
// standard output into a pipe that is drained to the end, and times it whole.
// The child starts with SIGPIPE and SIGXFSZ at their defaults.
ToolRun runTool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment);

}  // namespace kelpin::bench
