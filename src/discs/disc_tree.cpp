/*
 * Sorts a given name into folder, image or compressed list, and walks a folder or image file by
 * file. describeName resolves the name and fills a DiscName; walkDisc hands that to one DiscWalk,
 * which calls the visitor on the caller's thread while other threads may list folders ahead.
 * Folder trees are walked by recursion, and an image met in one is walked in place like a folder.
 * The names down to the current file stand in area_, extended on the way in and restored on the
 * way out. A file's bytes come through a function the visitor must call before it returns.
 */
#include "discs/disc_tree.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "discs/archive_reader.h"
#include "discs/disc_limits.h"
#include "discs/folder_listing.h"
#include "discs/list_names.h"
#include "discs/listing_ahead.h"
#include "discs/tag_name.h"
#include "files/file_error.h"
#include "files/path_resolver.h"
#include "files/posix_io.h"

namespace kelpin {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Changes only a to z, whatever the locale, so the bytes of a UTF-8 character pass through whole.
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
    // Both separators count, as in the loop above: "/mnt/cpm/" has become "/mnt/cpm" by now, and
    // its leaf is "cpm".
    const std::size_t last = name.find_last_of("/\\");
    const std::string leaf = last == std::string::npos ? name : name.substr(last + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") {
        // No name of its own as given: its real one.
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
        name = real ? upperAscii(real.get()) : std::string("/");
        // The root has no name to put before the extension, so its tag file is "/DISC.TAG"; a path
        // that realpath cannot resolve ends here too.
        if (name == "/") name = "/DISC";
    }
    return name + ".TAG";
}

// The name of a compressed list's own list: without its last extension.
std::string innerListName(const std::string& given) {
    const std::size_t dot = given.rfind('.');
    const std::size_t separator = given.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: "/old.d/master" stays as it is, while
    // "/old.d/master.lst.gz" gives "/old.d/master.lst".
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return given;
    return given.substr(0, dot);
}

// Opens a regular file only: a device or FIFO swapped in is never waited on.
UniqueFd openRegularAt(int folder, const std::string& name, const std::string& shown) {
    // The type is checked on the open descriptor, not on the name beforehand, so the file checked
    // is the file read. O_NOCTTY keeps a terminal from becoming the controlling one.
    UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) throw fileError(shown, errno);
    // Reading a regular file never waits, O_NONBLOCK or not.
    if (!S_ISREG(statusOf(fd.get(), shown).st_mode)) throw FileError(shown, "not a regular file");
    return fd;
}

// Counts the bytes as they are read instead of asking for the size first, so a file that grows
// meanwhile is still bounded. Exactly 1 GiB passes; the block that goes beyond it is not given to
// take. Each view points into the one buffer and holds only during the call.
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

// Empty components and "." are dropped: "A//./B.TXT" gives A and B.TXT. For a path ending in '/',
// the last turn starts at path.size(), where substr still gives an empty view.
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

// Folders listed ahead of the walk: as many as this for each thread.
constexpr std::size_t listedAheadPerThread = 4;

// Threads that list folders ahead of the walk: listing a folder is mostly
// the system's looking up each name, which goes as fast on several
// processors at once. As many as the processors the program may run on (a
// process pinned to a few has no more), up to 8; none where that is one.
unsigned listingThreads() {
    cpu_set_t allowed;
    const unsigned processors = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                                    ? static_cast<unsigned>(CPU_COUNT(&allowed))
                                    : std::thread::hardware_concurrency();
    // hardware_concurrency may answer 0 for unknown, which counts as one processor here. Four
    // processors give 4 threads, sixteen give 8.
    return processors <= 1 ? 0 : std::min(processors, 8u);
}

class DiscWalk {
public:
    // Keeps references to disc and visit, so both must outlive the walk. With 4 listing threads,
    // up to 16 folders are asked for ahead.
    DiscWalk(const DiscName& disc, const std::function<void(const DiscFile&)>& visit, WantedName wanted)
        : disc_(disc),
          visit_(visit),
          readAhead_(wanted),
          ahead_(listingThreads(), listingThreads() * listedAheadPerThread, &readAhead_) {}

    void walkFolderTree() {
        UniqueFd root(::open(disc_.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!root.valid()) throw fileError(disc_.given, errno);
        // The root is listed here on the caller's thread; the folders below it come from ahead_.
        walkFolder(listFolder(std::move(root), disc_.given, &readAhead_), disc_.given);
    }

    void walkImage(UniqueFd fd, const std::string& shown, ContentKind kind) {
        ArchiveReader reader(std::move(fd), shown, kind);
        // How much of area_ was there before the image: 0 when the image is the disc itself, 2 for
        // BEEHIVE/GAMES.ISO. Each member's folders are put after these names, so A/B.TXT in that
        // image has the area BEEHIVE, GAMES.ISO, A.
        const std::size_t base = area_.size();
        ArchiveMember member;
        while (reader.next(member)) {
            std::vector<std::string> components = componentsOf(member.path);
            // A folder member only adds to the count; the area of a file is taken from the file's
            // own path.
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
            // The function reads whichever member reader stands at, so it is of use only until the
            // next call of reader.next.
            visit_(DiscFile{area_, name,
                            [&reader](const std::function<void(std::string_view)>& take) { reader.read(take); }});
        }
        // Takes away the last member's folders, so that walkFolder's pop_back removes the image's
        // own name.
        area_.resize(base);
    }

private:
    void countFolder() {
        // One count serves the whole walk, images inside folders included: the 99,999th folder
        // passes and the next one throws.
        if (++folders_ >= disc_limit::folders) throw FileError(disc_.given, "holds 100,000 folders or more");
    }
    [[noreturn]] static void tooDeep(const std::string& shown) {
        throw FileError(shown, "folders lie more than 64 deep");
    }

    void walkFolder(ListedFolder listed, const std::string& shown) {
        countFolder();
        // Only the folders from the root down to this one are compared, by device and inode. A
        // folder reached by two links side by side is walked twice, but one that leads back into
        // itself is refused.
        if (std::find(onPath_.begin(), onPath_.end(), listed.identity) != onPath_.end()) {
            throw FileError(shown, "a loop of symbolic links");
        }
        onPath_.push_back(listed.identity);
        // This reference is used again after the walks of deeper folders, so it must stay good
        // until the matching leave().
        ListedFolder& folder = ahead_.enter(std::move(listed), shown);
        // Steps through the files already read alongside the entries, which relies on both being
        // in the same order. With entries 1 and 4 read, entry 0 is opened by visitFile and entry 1
        // goes to visitRead.
        auto read = folder.read.begin();
        for (std::size_t i = 0; i < folder.entries.size(); ++i) {
            const ListedEntry& entry = folder.entries[i];
            if (entry.kind == ListedEntry::Kind::file) {
                if (read != folder.read.end() && read->entry == i) {
                    visitRead(entry, *read++);
                } else {
                    visitFile(folder.fd.get(), entry, shown);
                }
                continue;
            }
            const std::string path = shown + "/" + entry.name;
            // An image's name goes into area_ just as a folder's does.
            enter(entry.name, path);
            if (entry.kind == ListedEntry::Kind::image) {
                walkImage(openRegularAt(folder.fd.get(), entry.name, path), path, ContentKind::isoImage);
            } else {
                // take() is given only the index, so it must refer to the folder entered last;
                // deeper walks have called leave() by then.
                walkFolder(ahead_.take(i), path);
            }
            area_.pop_back();
        }
        ahead_.leave();
        onPath_.pop_back();
    }

    // A file read with its folder's listing, its bytes let go once visited.
    void visitRead(const ListedEntry& entry, ReadFile& read) {
        const std::string_view bytes = read.bytes;
        visit_(
            DiscFile{area_, entry.name, [bytes](const std::function<void(std::string_view)>& take) { take(bytes); }});
        // Comes after the visit, as the visitor may read the bytes until then. The swap below
        // frees the memory, which clear() need not do.
        readAhead_.release(bytes.size());
        std::string().swap(read.bytes);
    }

    void visitFile(int folder, const ListedEntry& entry, const std::string& shown) {
        // Small enough for std::function to hold without allocating.
        const struct {
            int folder;
            const ListedEntry* entry;
            const std::string* shown;
        } file{folder, &entry, &shown};
        // The file is opened only when the visitor asks for its bytes, so one it passes over costs
        // no open. Asking again opens it anew and reads from its start.
        visit_(DiscFile{area_, entry.name, [&file](const std::function<void(std::string_view)>& take) {
                            const std::string path = *file.shown + "/" + file.entry->name;
                            const UniqueFd fd = openRegularAt(file.folder, file.entry->name, path);
                            readBounded(fd.get(), path, take);
                        }});
    }

    void enter(const std::string& name, const std::string& shown) {
        // Checked before the name is added: a 64th name still fits, a 65th throws.
        if (static_cast<int>(area_.size()) >= disc_limit::depth) tooDeep(shown);
        area_.push_back(name);
    }

    const DiscName& disc_;
    const std::function<void(const DiscFile&)>& visit_;
    std::vector<std::string> area_;
    std::vector<std::pair<dev_t, ino_t>> onPath_;
    std::int64_t folders_ = 0;
    ReadAhead readAhead_;
    // Last: its threads end before what they use goes.
    ListingAhead ahead_;
};

}  // namespace

DiscName describeName(const std::string& given) {
    DiscName disc;
    disc.given = given;
    disc.path = resolvePath(given);
    disc.tagName = tagNameFor(given);
    struct stat status {};
    // A name that cannot be looked up is no error here: it keeps the kind DiscName starts with, as
    // does anything that is neither a folder nor a regular file.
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
        // The tag file goes with the list inside: "master.lst.gz" is given the tag name of
        // "master.lst".
        disc.tagName = tagNameFor(innerListName(given));
    }
    return disc;
}

void walkDisc(const DiscName& disc, const std::function<void(const DiscFile&)>& visit, WantedName wanted) {
    DiscWalk walk(disc, visit, wanted);
    if (disc.kind == NameKind::folder) {
        walk.walkFolderTree();
    } else if (disc.kind == NameKind::image) {
        // Opens the image afresh but relies on the content kind found by describeName, so disc
        // should come from there.
        walk.walkImage(openRegularFileForReading(disc.path, disc.given), disc.given, disc.content);
    } else {
        throw FileError(disc.given, "not a disc");
    }
}

}  // namespace kelpin
