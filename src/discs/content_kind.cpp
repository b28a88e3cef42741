/*
 * Tells what an open file holds by its bytes alone: contentKindOf compares the first eight with
 * known signatures, then looks for an ISO 9660 descriptor farther in, and takes what matches none
 * of these for text.
 */
#include "discs/content_kind.h"

#include <string_view>

#include <unistd.h>

#include "files/posix_io.h"

namespace kelpin {

namespace {

bool startsWith(std::string_view bytes, std::string_view magic) { return bytes.substr(0, magic.size()) == magic; }

// An LHA header: its method, "-lh5-" or "-lz4-" and the like, at offset 2.
bool isLhaHeader(std::string_view head) {
    // The closing '-' is at offset 6, so seven bytes are needed; without this check, substr would
    // throw on a head shorter than two.
    if (head.size() < 7) return false;
    const std::string_view method = head.substr(2, 5);
    return method[0] == '-' && method[1] == 'l' && (method[2] == 'h' || method[2] == 'z') && method[4] == '-';
}

}  // namespace

ContentKind contentKindOf(int fd, const std::string& name) {
    const std::string head = bytesAt(fd, 0, 8, name);
    using namespace std::string_view_literals;
    if (startsWith(head, "\x1f\x8b"sv)) return ContentKind::gzip;
    if (startsWith(head, "BZh"sv) && head.size() > 3 && head[3] >= '1' && head[3] <= '9') return ContentKind::bzip2;
    // The sv suffix keeps the final zero byte in the comparison; a plain C string would end before
    // it.
    if (startsWith(head,
                   "\xfd"
                   "7zXZ\0"sv))
        return ContentKind::xz;
    if (startsWith(head, "PK\x03\x04"sv) || startsWith(head, "PK\x05\x06"sv)) return ContentKind::zipArchive;
    if (isLhaHeader(head)) return ContentKind::lhaArchive;
    // The primary volume descriptor of ISO 9660 follows 16 sectors of 2048.
    if (bytesAt(fd, 16 * 2048 + 1, 5, name) == "CD001") return ContentKind::isoImage;
    return ContentKind::text;
}

}  // namespace kelpin
