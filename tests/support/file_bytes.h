#pragma once

#include <string>
#include <string_view>

namespace kelpin::test {

// Makes (or replaces) the file with exactly these bytes.
void writeBytes(const std::string& path, std::string_view bytes);
// Every byte of the file; throws std::runtime_error when it cannot be read.
std::string readBytes(const std::string& path);

}  // namespace kelpin::test
