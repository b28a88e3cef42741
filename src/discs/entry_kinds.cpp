#include "discs/entry_kinds.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#include "discs/content_kind.h"
#include "files/file_error.h"
#include "files/posix_io.h"

namespace kelpin {

namespace {

// An ISO image holds at least its 16 system sectors and a descriptor.
constexpr off_t smallestImage = 17 * 2048;

EntryKind kindOf(int folder, const std::string& shown, const std::string& name) {
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, 0) != 0) {
        if (errno == ELOOP) throw FileError(shown + "/" + name, "a loop of symbolic links");
        return EntryKind::none;
    }
    if (S_ISDIR(status.st_mode)) return EntryKind::folder;
    if (!S_ISREG(status.st_mode)) return EntryKind::none;
    if (status.st_size < smallestImage) return EntryKind::file;
    const UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    // Swapped for something else meanwhile: it is refused when it is read.
    if (!fd.valid() || !S_ISREG(statusOf(fd.get(), shown + "/" + name).st_mode)) return EntryKind::file;
    return contentKindOf(fd.get(), shown + "/" + name) == ContentKind::isoImage ? EntryKind::image : EntryKind::file;
}

}  // namespace

std::vector<EntryKind> entryKinds(int folder, const std::string& shown, const std::vector<std::string>& names) {
    std::vector<EntryKind> kinds;
    kinds.reserve(names.size());
    for (const std::string& name : names) kinds.push_back(kindOf(folder, shown, name));
    return kinds;
}

}  // namespace kelpin
