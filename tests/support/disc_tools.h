#pragma once

#include <string>
#include <vector>

namespace kelpin::test {

// Runs a tool the discs' tests make their samples with (genisoimage, zip,
// lha, gzip), found on PATH, in the folder workDir; its output is kept for
// the failure message. Throws std::runtime_error when it does not start or
// does not end with status 0.
void runTool(const std::vector<std::string>& arguments, const std::string& workDir);

// Writes bytes into path, making the folders on the way.
void writeTreeFile(const std::string& path, const std::string& bytes);

// An ISO 9660 image of folder, with Rock Ridge and Joliet names.
void makeIsoImage(const std::string& folder, const std::string& image);

}  // namespace kelpin::test
