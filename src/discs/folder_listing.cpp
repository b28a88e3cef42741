/*
 * Turns an open folder into the sorted entries the walk follows. The raw listing settles folders
 * by their type, and entryKinds then looks at names that may be files, links or images. Sorting
 * puts the files first, and the read-ahead and the files count both rest on that. The descriptor
 * stays open throughout and is handed over in the result.
 */
#include "discs/folder_listing.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "discs/disc_limits.h"
#include "discs/entry_kinds.h"
#include "discs/list_names.h"
#include "files/file_error.h"

namespace kelpin {

namespace {

// One read of a listing takes a folder of a few hundred entries at once.
constexpr std::size_t listingBytes = 64 * 1024;

// EntryKind::none would come out as a file here, so the caller drops such entries first.
ListedEntry::Kind walkedAs(EntryKind kind) {
    switch (kind) {
    case EntryKind::folder: return ListedEntry::Kind::folder;
    case EntryKind::image: return ListedEntry::Kind::image;
    default: return ListedEntry::Kind::file;
    }
}

}  // namespace

ListedFolder listFolder(UniqueFd fd, const std::string& shown, ReadAhead* readAhead) {
    ListedFolder folder;
    const struct stat status = statusOf(fd.get(), shown);
    folder.identity = {status.st_dev, status.st_ino};
    const std::unique_ptr<char[]> listing(new char[listingBytes]);
    std::vector<std::string> looked;
    std::int64_t kept = 0;
    auto keep = [&] {
        // The entry that reaches the limit throws already, before the rest of the folder is read.
        if (++kept >= disc_limit::folderEntries) throw FileError(shown, "holds 100,000 entries or more");
    };
    for (;;) {
        const ssize_t got = ::getdents64(fd.get(), listing.get(), listingBytes);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw fileError(shown, errno);
        if (got == 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* const entry = reinterpret_cast<const dirent64*>(listing.get() + at);
            // Records differ in length, so the step is the record's own; taken before the checks,
            // it also moves past skipped entries.
            at += entry->d_reclen;
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (entry->d_type == DT_DIR) {
                keep();
                folder.entries.push_back({std::string(name), ListedEntry::Kind::folder});
            } else if (entry->d_type == DT_REG || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                // Counted before the look, so a link that leads nowhere counts towards the limit
                // too. A link, or an entry whose type the file system doesn't tell, may still
                // prove to be a folder.
                keep();
                looked.emplace_back(name);
            }
        }
    }
    // The looks come back in the order of the names, so one index serves both.
    const std::vector<EntryLook> looks = entryKinds(fd.get(), shown, looked);
    for (std::size_t i = 0; i < looked.size(); ++i) {
        if (looks[i].kind != EntryKind::none) {
            folder.entries.push_back({std::move(looked[i]), walkedAs(looks[i].kind), looks[i].size});
        }
    }
    // Files go before folders and images, which are sorted together: b.txt, Z.TXT, then folder A.
    std::sort(folder.entries.begin(), folder.entries.end(), [](const ListedEntry& a, const ListedEntry& b) {
        const bool aFile = a.kind == ListedEntry::Kind::file;
        const bool bFile = b.kind == ListedEntry::Kind::file;
        if (aFile != bFile) return aFile;
        return namedBefore(a.name, b.name);
    });
    folder.files = static_cast<std::size_t>(
        std::count_if(folder.entries.begin(), folder.entries.end(),
                      [](const ListedEntry& entry) { return entry.kind == ListedEntry::Kind::file; }));
    // Indexes below folder.files are files, thanks to the sort; i is stored because files not
    // taken leave gaps.
    for (std::size_t i = 0; readAhead != nullptr && i < folder.files; ++i) {
        const ListedEntry& entry = folder.entries[i];
        if (std::optional<std::string> bytes = readAhead->read(fd.get(), entry.name, entry.size)) {
            folder.read.push_back({i, std::move(*bytes)});
        }
    }
    // Moved last, since the looks and the reads above go through fd.
    folder.fd = std::move(fd);
    return folder;
}

}  // namespace kelpin
