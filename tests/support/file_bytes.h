#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelpin::test {

// Makes (or replaces) the file with exactly these bytes.
void writeBytes(const std::string& path, std::string_view bytes);
// Every byte of the file; throws std::runtime_error when it cannot be read.
std::string readBytes(const std::string& path);
// Makes (or replaces) the file with the bytes before, then a hole of that
// many NUL bytes that take no room on the disk, then the bytes after: a huge
// line is cheap to make and fast to read.
void writeSparseBytes(const std::string& path, std::string_view before, std::int64_t hole, std::string_view after);
// The file's size now; -1 when there is none.
std::int64_t sizeOfFile(const std::string& path);

}  // namespace kelpin::test
