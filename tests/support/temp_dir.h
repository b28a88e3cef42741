#pragma once

#include <string>

#include "support/temporary_directory.h"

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
    const std::string& path() const { return directory_.path(); }

private:
    // Made before the move into it, removed after the move back.
    TemporaryDirectory directory_;
    std::string previous_;
};

}  // namespace kelpin::test
