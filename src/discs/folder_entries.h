#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelpin {

// The entries of one folder, read once, so that many names can be looked up
// in it without reading it again: as resolvePath takes an entry for a name
// (an exact one, else the least in byte order of those that match best,
// without regard to case), an ISO version (";1") no part of an entry's name.
class FolderEntries {
public:
    FolderEntries() = default;
    // Reads the folder open on fd; throws FileError naming shown.
    FolderEntries(int fd, const std::string& shown);

    // The entry that the name names, as the folder spells it.
    std::optional<std::string> find(std::string_view name) const;
    // An entry made since the folder was read.
    void add(std::string name);

private:
    std::vector<std::string> names_;
    // Each entry's indexes in names_ under its keys (files/entry_name.h).
    std::unordered_multimap<std::u32string, std::size_t> byKey_;
};

}  // namespace kelpin
