#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "discs/content_kind.h"
#include "files/posix_io.h"

struct archive;

namespace kelpin {

// One member of an image or archive, as its header tells it.
struct ArchiveMember {
    // From the root, '/' between folders, as the image spells it.
    std::string path;
    bool isFolder = false;
    bool isFile = false;
};

// Reads an image, an archive or a list compressed whole in place, front to
// back, through libarchive: nothing is unpacked to disk. Damage, an encrypted
// member, or a member that expands past disc_limit's bounds throws FileError
// with a message that says so; no member is given past those bounds.
class ArchiveReader {
public:
    // kind says which format to read: an archive kind, or a compression of a
    // list, whose one member is the list.
    ArchiveReader(UniqueFd fd, std::string name, ContentKind kind);
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // The next member; false after the last.
    bool next(ArchiveMember& member);
    // The data of the member that next() gave last, a block at a time.
    // Once only; a member not read is skipped.
    void read(const std::function<void(std::string_view)>& take);

private:
    [[noreturn]] void fail(const std::string& what) const;

    UniqueFd fd_;
    const std::string name_;
    const ContentKind kind_;
    // Freed however the constructor ends: a damaged image throws from it.
    struct ArchiveFree {
        void operator()(struct archive* archive) const;
    };
    std::unique_ptr<struct archive, ArchiveFree> archive_;
    std::string memberPath_;
    // What the reader had taken from the file when the member began.
    std::int64_t packedStart_ = 0;
};

}  // namespace kelpin
