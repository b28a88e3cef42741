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

EntryLook lookAt(int folder, const std::string& shown, const std::string& name) {
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, 0) != 0) {
        if (errno == ELOOP) throw FileError(shown + "/" + name, "a loop of symbolic links");
        return {EntryKind::none, 0};
    }
    if (S_ISDIR(status.st_mode)) return {EntryKind::folder, 0};
    if (!S_ISREG(status.st_mode)) return {EntryKind::none, 0};
    const EntryLook file{EntryKind::file, status.st_size};
    if (status.st_size < smallestImage) return file;
    const UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    // Out of descriptors, an image would pass for a file.
    if (!fd.valid() && (errno == EMFILE || errno == ENFILE)) throw fileError(shown + "/" + name, errno);
    // Swapped for something else meanwhile: it is refused when it is read.
    if (!fd.valid() || !S_ISREG(statusOf(fd.get(), shown + "/" + name).st_mode)) return file;
    if (contentKindOf(fd.get(), shown + "/" + name) == ContentKind::isoImage) return {EntryKind::image, status.st_size};
    return file;
}

}  // namespace

std::vector<EntryLook> entryKinds(int folder, const std::string& shown, const std::vector<std::string>& names) {
    std::vector<EntryLook> looks;
    looks.reserve(names.size());
    for (const std::string& name : names) looks.push_back(lookAt(folder, shown, name));
    return looks;
}

}  // namespace kelpin
