#pragma once

#include <string>
#include <string_view>

namespace kelpin::test {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it
// when the object goes; tests run in parallel, each in one of its own. It
// leaves the current directory alone (TempDir moves into it).
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return path_; }
    // Writes the bytes exactly as given into a file of the directory.
    void writeFile(std::string_view name, std::string_view bytes) const;
    // The whole content of a file of the directory.
    std::string readFile(std::string_view name) const;

private:
    std::string path_;
};

}  // namespace kelpin::test
