#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelpin {

// What a folder's entry is, followed through symbolic links.
enum class EntryKind {
    // Nothing to walk: a link to nothing, a device, a FIFO, a socket.
    none,
    file,
    folder,
    // An ISO 9660 image, told by its first bytes.
    image,
};

struct EntryLook {
    EntryKind kind;
    // A file's size in bytes.
    std::int64_t size;
};

// The kinds and sizes of the named entries of the open folder (shown: its
// name in messages): each is looked at through any symbolic links, and a
// regular file large enough to be an image by its first bytes. A loop of
// symbolic links, and running out of descriptors, throw FileError.
std::vector<EntryLook> entryKinds(int folder, const std::string& shown, const std::vector<std::string>& names);

}  // namespace kelpin
