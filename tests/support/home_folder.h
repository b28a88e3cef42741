#pragma once

#include <optional>
#include <string>

#include "files/append_place.h"

namespace kelpin::test {

// A home folder of its own in the current directory (make a
// TemporaryDirectory{asCurrentDirectory} first): HOME names it, and
// XDG_DATA_HOME is unset, while the object lives; the destructor puts both
// back.
class HomeFolder {
public:
    HomeFolder();
    ~HomeFolder();
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

    // Its absolute path.
    const std::string& path() const { return path_; }
    // Where a tag file named `leaf` of a list in `listFolder` (an absolute
    // path) goes in this home's data folder, as when that folder cannot hold it.
    AppendPlace tagPlace(const std::string& listFolder, const std::string& leaf) const;

private:
    std::string path_;
    std::optional<std::string> previousHome_;
    std::optional<std::string> previousDataHome_;
};

}  // namespace kelpin::test
