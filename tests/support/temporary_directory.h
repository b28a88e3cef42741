#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelpin::test {

// Asks a TemporaryDirectory to be the current directory while it lives.
struct AsCurrentDirectory {};
inline constexpr AsCurrentDirectory asCurrentDirectory;

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it
// when the object goes; tests run in parallel, each in one of its own.
//
//     test::TemporaryDirectory dir;                          // elsewhere: name files by dir.path()
//     test::TemporaryDirectory dir{test::asCurrentDirectory}; // inside it: the program's own names work
//
// Made as the current directory, it moves back to the directory that was
// current before, then removes itself.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    explicit TemporaryDirectory(AsCurrentDirectory);
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    // The directory's absolute path.
    const std::string& path() const { return path_; }
    // Writes the bytes exactly as given into a file of the directory.
    void writeFile(std::string_view name, std::string_view bytes) const;
    // The whole content of a file of the directory.
    std::string readFile(std::string_view name) const;

private:
    std::string path_;
    // The directory that was current before, when this one became it.
    std::optional<std::string> previous_;
};

}  // namespace kelpin::test
