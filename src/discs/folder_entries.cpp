/*
 * Indexes the names of one folder by key, so that a lookup compares only the entries sharing the
 * name's key. The constructor reads the folder through add, which also takes later entries, and
 * find picks the best match among the candidates.
 */
#include "discs/folder_entries.h"

#include <cerrno>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "discs/list_names.h"
#include "files/entry_name.h"
#include "files/posix_io.h"

namespace kelpin {

FolderEntries::FolderEntries(int fd, const std::string& shown) {
    // A listing of its own: reading it moves the descriptor's offset.
    const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) throw fileError(shown, errno);
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::fdopendir(listing), ::closedir);
    if (!folder) {
        // Saved first, as close may set errno itself; a failed fdopendir leaves the descriptor to
        // be closed here.
        const int error = errno;
        ::close(listing);
        throw fileError(shown, error);
    }
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(folder.get());
        if (entry == nullptr) break;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") add(std::string(name));
    }
    if (errno != 0) throw fileError(shown, errno);
}

void FolderEntries::add(std::string name) {
    // names_.size() is the index the push_back below fills, so the keys go in first.
    for (std::u32string& key : entryKeys(withoutVersion(name))) byKey_.emplace(std::move(key), names_.size());
    names_.push_back(std::move(name));
}

std::optional<std::string> FolderEntries::find(std::string_view name) const {
    BestEntry best(name);
    std::optional<std::string> found;
    const auto [first, last] = byKey_.equal_range(componentKey(name));
    for (auto candidate = first; candidate != last; ++candidate) {
        const std::string& entry = names_[candidate->second];
        const std::string_view bare = withoutVersion(entry);
        const bool exact = best.offer(bare);
        // True when this candidate has become the best; the entry is kept with its version, so
        // "FILES.BBS" can find "FILES.BBS;1".
        if (best.best() == bare) found = entry;
        if (exact) break;
    }
    return found;
}

}  // namespace kelpin
