#pragma once

#include <string>

namespace kelpin {

// What a regular file holds, told by its first bytes, never by its name.
enum class ContentKind {
    text,
    isoImage,
    zipArchive,
    lhaArchive,
    // A list compressed whole.
    gzip,
    bzip2,
    xz,
};

// Reads the few bytes that tell the kind of the open file; throws FileError.
ContentKind contentKindOf(int fd, const std::string& name);

inline bool isArchive(ContentKind kind) {
    return kind == ContentKind::isoImage || kind == ContentKind::zipArchive || kind == ContentKind::lhaArchive;
}
inline bool isCompressed(ContentKind kind) {
    return kind == ContentKind::gzip || kind == ContentKind::bzip2 || kind == ContentKind::xz;
}

}  // namespace kelpin
