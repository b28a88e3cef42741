#pragma once

#include <cstdint>
#include <string>

namespace kelpin::bench {

// Writes a made-up BBS file list of about `bytes` bytes of CR LF lines: area
// headings, file lines (name, size, date, description) and indented
// description lines, always the same for the same size.
void writeFileList(const std::string& path, std::uint64_t bytes);

// A string of common letters that such a list holds in no case: names are
// random capitals of at most nine characters, descriptions are words of a
// fixed list joined by blanks. The benchmark checks it with grep all the same.
inline constexpr const char* absentString = "netprint";

}  // namespace kelpin::bench
