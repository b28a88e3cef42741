#pragma once

#include <string>

namespace kelpin::test {

// A fresh, empty directory that is the current directory while the object
// lives. The destructor goes back to the directory that was current before
// and removes this one with everything in it.
//
//     TEST(Something, Works) {
//         TempDir dir;                  // now inside it
//         writeBytes("LIST.TXT", "a\r\n");
//         ...
//     }                                 // back where we were; it is gone
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory's absolute path.
    const std::string& path() const { return path_; }

private:
    std::string previous_;
    std::string path_;
};

}  // namespace kelpin::test
