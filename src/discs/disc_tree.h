#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "discs/content_kind.h"
#include "discs/read_ahead.h"

namespace kelpin {

// What a name the user gave stands for.
enum class NameKind {
    // A file list, read as it is.
    list,
    // A list compressed whole (gzip, bzip2, xz): the list inside.
    compressedList,
    // A folder tree: a disc mounted or unpacked.
    folder,
    // An ISO 9660 image, a ZIP or an LHA archive, read in place.
    image,
};

struct DiscName {
    NameKind kind = NameKind::list;
    // The name as given (upper case, as the program builds names), for
    // messages and the header line.
    std::string given;
    // Where it is: the given name resolved on the file system.
    std::string path;
    // The tag file's name, as built: the tag-name rule on the list's or
    // image's name; a folder's name with ".TAG", beside the folder; for a
    // compressed list, the rule on the name without its last extension.
    std::string tagName;
    // For an image, which format it holds.
    ContentKind content = ContentKind::text;

    bool isDisc() const { return kind == NameKind::folder || kind == NameKind::image; }
};

// Tells what the name stands for by looking at it: a folder, or a regular
// file's first bytes (never its name). A name that names nothing, or
// anything but a folder or regular file, is a list, refused as it opens.
DiscName describeName(const std::string& given);

// One file of a disc, as the walk meets it.
struct DiscFile {
    // The folders from the disc's root down to the file, spelt as the disc
    // spells them; in a shelf (an image inside a folder tree) the image's
    // name comes first.
    std::span<const std::string> area;
    std::string_view name;
    // The file's bytes, a block at a time, at most disc_limit's bounds (and
    // damage throws FileError). Only during the visit, and once: an image is
    // read front to back.
    std::function<void(const std::function<void(std::string_view)>&)> read;
};

// Goes through every file of the disc once: a folder tree in the order of
// its areas (depth first, a folder's files before its subfolders, each by
// name without regard to case), an image in the order it holds them. Images
// met in a folder tree are walked as folders of their names; archives in a
// disc are files like any other. A folder that cannot be read, a loop of
// symbolic links, too many or too deep folders, damage, an encrypted member,
// a member past the bounds: FileError with the reason. In a folder tree, the
// folders are listed ahead of the visits on a few threads, and the small
// files that `wanted` takes read with them.
void walkDisc(const DiscName& disc, const std::function<void(const DiscFile&)>& visit, WantedName wanted = nullptr);

}  // namespace kelpin
