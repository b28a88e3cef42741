#include "discs/disc_tree.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "discs/archive_reader.h"
#include "discs/disc_limits.h"
#include "discs/entry_kinds.h"
#include "discs/list_names.h"
#include "discs/tag_name.h"
#include "files/file_error.h"
#include "files/path_resolver.h"
#include "files/posix_io.h"

namespace kelpin {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// A folder's tag file lies beside it, named after it: "/mnt/cpm" gives
// "/mnt/CPM.TAG" as the name is built.
std::string folderTagName(const std::string& given, const std::string& path) {
    std::string name = given;
    while (!name.empty() && isSeparator(name.back())) name.pop_back();
    const std::size_t last = name.find_last_of("/\\");
    const std::string leaf = last == std::string::npos ? name : name.substr(last + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") {
        // No name of its own as given: its real one.
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
        name = real ? upperAscii(real.get()) : std::string("/");
        if (name == "/") name = "/DISC";
    }
    return name + ".TAG";
}

// The name of a compressed list's own list: without its last extension.
std::string innerListName(const std::string& given) {
    const std::size_t dot = given.rfind('.');
    const std::size_t separator = given.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return given;
    return given.substr(0, dot);
}

// Opens a regular file only: a device or FIFO swapped in is never waited on.
UniqueFd openRegularAt(int folder, const std::string& name, const std::string& shown) {
    UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) throw fileError(shown, errno);
    // Reading a regular file never waits, O_NONBLOCK or not.
    if (!S_ISREG(statusOf(fd.get(), shown).st_mode)) throw FileError(shown, "not a regular file");
    return fd;
}

void readBounded(int fd, const std::string& shown, const std::function<void(std::string_view)>& take) {
    static constexpr std::size_t block = 64 * 1024;
    const std::unique_ptr<char[]> buffer(new char[block]);
    std::int64_t given = 0;
    for (;;) {
        const std::size_t count = readSome(fd, buffer.get(), block, shown);
        if (count == 0) return;
        given += static_cast<std::int64_t>(count);
        if (given > disc_limit::memberBytes) throw FileError(shown, "is larger than 1 GiB");
        take({buffer.get(), count});
    }
}

std::vector<std::string> componentsOf(std::string_view path) {
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view component = path.substr(start, end - start);
        if (!component.empty() && component != ".") components.emplace_back(component);
        start = end + 1;
    }
    return components;
}

class DiscWalk {
public:
    DiscWalk(const DiscName& disc, const std::function<void(const DiscFile&)>& visit) : disc_(disc), visit_(visit) {}

    void walkFolderTree() {
        UniqueFd root(::open(disc_.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!root.valid()) throw fileError(disc_.given, errno);
        walkFolder(root.get(), disc_.given);
    }

    void walkImage(UniqueFd fd, const std::string& shown, ContentKind kind) {
        ArchiveReader reader(std::move(fd), shown, kind);
        const std::size_t base = area_.size();
        ArchiveMember member;
        while (reader.next(member)) {
            std::vector<std::string> components = componentsOf(member.path);
            if (member.isFolder) {
                countFolder();
                continue;
            }
            if (!member.isFile || components.empty()) continue;
            if (static_cast<int>(base + components.size()) > disc_limit::depth) tooDeep(shown);
            const std::string name = std::move(components.back());
            components.pop_back();
            area_.resize(base);
            area_.insert(area_.end(), std::make_move_iterator(components.begin()),
                         std::make_move_iterator(components.end()));
            visit_(DiscFile{area_, name,
                            [&reader](const std::function<void(std::string_view)>& take) { reader.read(take); }});
        }
        area_.resize(base);
    }

private:
    struct Entry {
        std::string name;
        enum class Kind { file, folder, image } kind;
    };

    void countFolder() {
        if (++folders_ >= disc_limit::folders) throw FileError(disc_.given, "holds 100,000 folders or more");
    }
    [[noreturn]] static void tooDeep(const std::string& shown) {
        throw FileError(shown, "folders lie more than 64 deep");
    }

    std::vector<Entry> entriesOf(int folder, const std::string& shown) {
        std::vector<Entry> entries;
        std::vector<std::string> unknown;
        // The folder is read once, through its own descriptor, freshly opened.
        for (;;) {
            const ssize_t got = ::getdents64(folder, listing_.get(), listingBytes);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw fileError(shown, errno);
            if (got == 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* const entry = reinterpret_cast<const dirent64*>(listing_.get() + at);
                at += entry->d_reclen;
                const std::string_view name = entry->d_name;
                if (name == "." || name == "..") continue;
                if (entry->d_type == DT_DIR) {
                    entries.push_back({std::string(name), Entry::Kind::folder});
                } else if (entry->d_type == DT_REG || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                    unknown.emplace_back(name);
                }
            }
        }
        const std::vector<EntryKind> kinds = entryKinds(folder, shown, unknown);
        for (std::size_t i = 0; i < unknown.size(); ++i) {
            switch (kinds[i]) {
            case EntryKind::none: break;
            case EntryKind::file: entries.push_back({std::move(unknown[i]), Entry::Kind::file}); break;
            case EntryKind::folder: entries.push_back({std::move(unknown[i]), Entry::Kind::folder}); break;
            case EntryKind::image: entries.push_back({std::move(unknown[i]), Entry::Kind::image}); break;
            }
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            const bool aFile = a.kind == Entry::Kind::file;
            const bool bFile = b.kind == Entry::Kind::file;
            if (aFile != bFile) return aFile;
            return namedBefore(a.name, b.name);
        });
        return entries;
    }

    void walkFolder(int folder, const std::string& shown) {
        countFolder();
        const struct stat status = statusOf(folder, shown);
        const std::pair<dev_t, ino_t> identity{status.st_dev, status.st_ino};
        if (std::find(onPath_.begin(), onPath_.end(), identity) != onPath_.end()) {
            throw FileError(shown, "a loop of symbolic links");
        }
        onPath_.push_back(identity);
        for (const Entry& entry : entriesOf(folder, shown)) {
            const std::string path = shown + "/" + entry.name;
            switch (entry.kind) {
            case Entry::Kind::file: {
                visit_(DiscFile{area_, entry.name, [&](const std::function<void(std::string_view)>& take) {
                                    const UniqueFd fd = openRegularAt(folder, entry.name, path);
                                    readBounded(fd.get(), path, take);
                                }});
                break;
            }
            case Entry::Kind::image:
                enter(entry.name, path);
                walkImage(openRegularAt(folder, entry.name, path), path, ContentKind::isoImage);
                area_.pop_back();
                break;
            case Entry::Kind::folder: {
                enter(entry.name, path);
                UniqueFd inner(::openat(folder, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                if (!inner.valid()) {
                    if (errno == ELOOP) throw FileError(path, "a loop of symbolic links");
                    throw fileError(path, errno);
                }
                walkFolder(inner.get(), path);
                area_.pop_back();
                break;
            }
            }
        }
        onPath_.pop_back();
    }

    void enter(const std::string& name, const std::string& shown) {
        if (static_cast<int>(area_.size()) >= disc_limit::depth) tooDeep(shown);
        area_.push_back(name);
    }

    const DiscName& disc_;
    const std::function<void(const DiscFile&)>& visit_;
    std::vector<std::string> area_;
    std::vector<std::pair<dev_t, ino_t>> onPath_;
    static constexpr std::size_t listingBytes = 64 * 1024;
    const std::unique_ptr<char[]> listing_{new char[listingBytes]};
    std::int64_t folders_ = 0;
};

}  // namespace

DiscName describeName(const std::string& given) {
    DiscName disc;
    disc.given = given;
    disc.path = resolvePath(given);
    disc.tagName = tagNameFor(given);
    struct stat status {};
    if (::stat(disc.path.c_str(), &status) != 0) return disc;
    if (S_ISDIR(status.st_mode)) {
        disc.kind = NameKind::folder;
        disc.tagName = folderTagName(given, disc.path);
        return disc;
    }
    if (!S_ISREG(status.st_mode)) return disc;
    const UniqueFd fd = openRegularFileForReading(disc.path, given);
    disc.content = contentKindOf(fd.get(), given);
    if (isArchive(disc.content)) {
        disc.kind = NameKind::image;
    } else if (isCompressed(disc.content)) {
        disc.kind = NameKind::compressedList;
        disc.tagName = tagNameFor(innerListName(given));
    }
    return disc;
}

void walkDisc(const DiscName& disc, const std::function<void(const DiscFile&)>& visit) {
    DiscWalk walk(disc, visit);
    if (disc.kind == NameKind::folder) {
        walk.walkFolderTree();
    } else if (disc.kind == NameKind::image) {
        walk.walkImage(openRegularFileForReading(disc.path, disc.given), disc.given, disc.content);
    } else {
        throw FileError(disc.given, "not a disc");
    }
}

}  // namespace kelpin
