#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelpin::bench {

struct ToolRun {
    double seconds;             // from the start of the process to its end
    std::string output;         // the first bytes of its standard output
    std::uint64_t outputBytes;  // all of them, counted
    int exitCode;               // -1 when it did not exit normally
};

// Runs the command (looked up on PATH) with exactly this environment and
// times it whole. Its standard output goes into a pipe that is drained to the
// end, or, when given, to the file `sink` (nothing is kept then). The child
// starts with SIGPIPE and SIGXFSZ at their defaults.
ToolRun runTool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                const std::optional<std::string>& sink = std::nullopt);

// A device that discards what is written to it (as the system's null device),
// made at `path`; false where devices cannot be made.
bool makeDiscardingDevice(const std::string& path);

}  // namespace kelpin::bench
