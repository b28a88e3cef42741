/*
 * Switches the current directory, which the whole process shares, so nested objects must go in
 * reverse order.
 */
#include "support/temp_dir.h"

#include <filesystem>
#include <system_error>

namespace kelpin::test {

TempDir::TempDir() : previous_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(directory_.path());
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace kelpin::test
