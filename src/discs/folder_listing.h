#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "discs/read_ahead.h"
#include "files/posix_io.h"

namespace kelpin {

// An entry of a folder that the walk goes to.
struct ListedEntry {
    enum class Kind { file, folder, image };
    std::string name;
    Kind kind;
    // A file's size as the listing found it.
    std::int64_t size = 0;
};

// The bytes of a file read with its folder's listing.
struct ReadFile {
    // Its index in the entries.
    std::size_t entry;
    std::string bytes;
};

// A folder of a tree, read for the walk: open, known by its device and
// inode, and its entries in the walk's order.
struct ListedFolder {
    UniqueFd fd;
    std::pair<dev_t, ino_t> identity{};
    // Its files, then its folders and images, each by name without regard to
    // case; files counts the first.
    std::vector<ListedEntry> entries;
    std::size_t files = 0;
    // The files read ahead, by their order in the entries.
    std::vector<ReadFile> read;
};

// Reads the folder open on fd once, with getdents64, and looks at each entry
// as entryKinds does: a folder or a device by the listing's type alone, a
// file by its size and, large enough to be an image, its first bytes; then
// reads the files that readAhead takes (none where it is null). A folder of
// disc_limit::folderEntries entries or more (shown: its name in messages),
// and a failing read or look, throw FileError.
ListedFolder listFolder(UniqueFd fd, const std::string& shown, ReadAhead* readAhead);

}  // namespace kelpin
