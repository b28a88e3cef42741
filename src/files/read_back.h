#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelpin {

// Reading a file from the end backward, a slice at a time: a tag file's
// unfinished last line, its last heading and a list's heading above a line
// are all found this way, and a line may be as long as the longest of a list.

// Reads the file's bytes from `from` up to `to`.
// Returns: those bytes, or fewer where the file was cut meanwhile.
// Throws: FileError where the file cannot be read.
using ReadRange = std::function<std::string(std::int64_t from, std::int64_t to)>;

// A line found reading back: where it starts, and its text without its line end.
struct LineBack {
    std::int64_t start = 0;
    std::string content;
};

// Returns: the offset just after the last LF before `end`; 0 when there is none.
// Throws: what `read` throws; Interrupted when a signal ends the run meanwhile.
std::int64_t afterLastLineFeed(const ReadRange& read, std::int64_t end);

// Requires: `end` is a line start (0, or just after an LF).
// Returns: the nearest line ending before `end` that `wanted` takes, the latest
// first; none once a line would start before `floor`. A line longer than a
// slice is passed over unseen (no heading is that long).
// Throws: what `read` throws; Interrupted when a signal ends the run meanwhile.
std::optional<LineBack> nearestLineBack(const ReadRange& read, std::int64_t end, std::int64_t floor,
                                        const std::function<bool(std::string_view)>& wanted);

}  // namespace kelpin
