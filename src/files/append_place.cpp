#include "files/append_place.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/path_resolver.h"

namespace kelpin {

namespace {

bool isAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// What went wrong on the way to the file called name: the folder and the
// system's reason.
FileError folderError(const std::string& name, const char* what, const std::string& folder, int error) {
    return FileError(name, what + folder + ": " + fileError(name, error).reason());
}

// The user's home folder as the password database names it; "" when it
// names none.
std::string homeFromPasswordDatabase(const std::string& name) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(1024);
    for (;;) {
        const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error != ERANGE) {
            if (error != 0)
                throw FileError(name, "the password database could not be read: " + fileError(name, error).reason());
            return found != nullptr && isAbsolute(found->pw_dir) ? found->pw_dir : "";
        }
        buffer.resize(buffer.size() * 2);
    }
}

// $XDG_DATA_HOME when it is an absolute path (a relative one is ignored),
// else ~/.local/share.
std::string dataHomeFor(const std::string& name) {
    if (const char* set = std::getenv("XDG_DATA_HOME"); isAbsolute(set)) return set;
    const std::string home = homeFolder(name);
    if (home.empty()) {
        throw FileError(name,
                        "its folder cannot hold it, and the user has no home folder (HOME is not an absolute "
                        "path, and the password database names none)");
    }
    return home + "/.local/share";
}

// The non-empty parts of a path between slashes.
std::vector<std::string> folderNames(const std::string& path) {
    std::vector<std::string> names;
    std::size_t from = 0;
    while (from < path.size()) {
        std::size_t to = path.find('/', from);
        if (to == std::string::npos) to = path.size();
        if (to > from) names.push_back(path.substr(from, to - from));
        from = to + 1;
    }
    return names;
}

// Whether this user may do what is asked at path: false where permission or
// a read-only file system says no.
bool mayAccess(const std::string& path, int how, const std::string& name) {
    if (::faccessat(AT_FDCWD, path.c_str(), how, AT_EACCESS) == 0) return true;
    if (errno == EACCES || errno == EROFS || errno == EPERM) return false;
    throw fileError(name, errno);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool folderHolds(const std::string& path, const std::string& name) {
    struct stat seen {};
    // The appender reads the file's last byte too.
    if (::lstat(path.c_str(), &seen) == 0) return !S_ISREG(seen.st_mode) || mayAccess(path, R_OK | W_OK, name);
    if (errno != ENOENT) throw fileError(name, errno);
    return mayAccess(folderOf(path), W_OK | X_OK, name);
}

// The data folder as the user set it, made as needed: mode 0700 for the
// folders made, as the base directory rules ask.
void makeDataHome(const std::string& dataHome, const std::string& name) {
    for (std::size_t slash = dataHome.find('/', 1);; slash = dataHome.find('/', slash + 1)) {
        const std::string folder = dataHome.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) == 0) {
            if (::chmod(folder.c_str(), 0700) != 0) throw folderError(name, "cannot make the folder ", folder, errno);
        } else if (errno != EEXIST) {
            throw folderError(name, "cannot make the folder ", folder, errno);
        }
        if (slash == std::string::npos) return;
    }
}

// The folder called folderName in parent, made when missing; never through a
// symbolic link, and only when it is this user's.
UniqueFd enterOwnFolder(int parent, const std::string& folderName, const std::string& name) {
    bool made = false;
    for (;;) {
        UniqueFd folder(::openat(parent, folderName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.valid()) {
            const struct stat status = statusOf(folder.get(), name);
            if (status.st_uid != ::geteuid()) {
                throw FileError(name, "the folder " + folderName + " on the way is not the user's own");
            }
            // The umask may have narrowed the mode; it may not have widened it.
            if (made && ::fchmod(folder.get(), 0700) != 0)
                throw folderError(name, "cannot make the folder ", folderName, errno);
            return folder;
        }
        if (errno == ELOOP || errno == ENOTDIR) {
            throw FileError(name, "the folder " + folderName + " on the way is a symbolic link or not a folder");
        }
        if (errno != ENOENT || made) throw folderError(name, "cannot open the folder ", folderName, errno);
        if (::mkdirat(parent, folderName.c_str(), 0700) != 0 && errno != EEXIST) {
            throw folderError(name, "cannot make the folder ", folderName, errno);
        }
        made = true;
    }
}

// The place in the user's data folder for the file at path, its folder
// being the absolute one without links.
AppendPlace userDataPlace(const std::string& name, const std::string& path, const char* folder) {
    AppendPlace place{{}, dataHomeFor(name), {"kelpin", "tags"}, path.substr(path.rfind('/') + 1)};
    for (std::string& folderName : folderNames(folder)) place.folders.push_back(std::move(folderName));
    place.name = place.dataHome;
    for (const std::string& folderName : place.folders) place.name += "/" + folderName;
    place.name += "/" + place.leaf;
    return place;
}

// Whether a regular file lies at the place, found without making a folder
// or following a link below the data folder.
bool holdsFile(const AppendPlace& place) {
    struct stat seen {};
    // Beside the list, only the user's own file held the user's tags.
    if (!place.inUserData()) {
        return ::lstat(place.name.c_str(), &seen) == 0 && S_ISREG(seen.st_mode) && seen.st_uid == ::geteuid();
    }
    UniqueFd folder(::open(place.dataHome.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const std::string& folderName : place.folders) {
        if (!folder.valid()) return false;
        folder = UniqueFd(::openat(folder.get(), folderName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return folder.valid() && ::fstatat(folder.get(), place.leaf.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(seen.st_mode);
}

}  // namespace

bool isReadOnlyData(std::string_view absoluteFolder) {
    return absoluteFolder == "/usr" || absoluteFolder.starts_with("/usr/");
}

std::string homeFolder(const std::string& name) {
    const char* set = std::getenv("HOME");
    return isAbsolute(set) ? std::string(set) : homeFromPasswordDatabase(name);
}

AppendPlace placeForAppending(const std::string& name) {
    const std::string path = resolvePath(name);
    const std::unique_ptr<char, decltype(&std::free)> folder(::realpath(folderOf(path).c_str(), nullptr), std::free);
    if (!folder) throw fileError(name, errno);
    struct stat folderStatus {};
    if (::stat(folder.get(), &folderStatus) != 0) throw fileError(name, errno);
    const bool othersWrite = (folderStatus.st_mode & S_IWOTH) != 0;
    struct stat seen {};
    const bool othersFile = othersWrite && ::lstat(path.c_str(), &seen) == 0 && seen.st_uid != ::geteuid();
    if (!isReadOnlyData(folder.get()) && !othersFile && folderHolds(path, name)) {
        return AppendPlace{name, {}, {}, {}, othersWrite};
    }

    AppendPlace place = userDataPlace(name, path, folder.get());
    if (othersFile) place.whyNotBeside = name + " beside the list is another user's, in a folder others may write in";
    return place;
}

std::optional<AppendPlace> otherPlaceHolding(const AppendPlace& inUse, const std::string& name) {
    std::optional<AppendPlace> other;
    if (!inUse.inUserData()) {
        const std::string path = resolvePath(inUse.name);
        const std::unique_ptr<char, decltype(&std::free)> folder(::realpath(folderOf(path).c_str(), nullptr),
                                                                 std::free);
        if (!folder) throw fileError(inUse.name, errno);
        try {
            other = userDataPlace(inUse.name, path, folder.get());
        } catch (const FileError&) {
            // No data folder to be found: no tags can lie there either.
            return other;
        }
    } else if (inUse.whyNotBeside.empty()) {
        // What was beside when the folder could hold it: a folder that never
        // could (read-only data) keeps what its package put there, unread.
        std::string folder;
        for (std::size_t i = 2; i < inUse.folders.size(); ++i) folder += "/" + inUse.folders[i];
        if (!isReadOnlyData(folder)) other = AppendPlace{name, {}, {}, {}};
    }
    if (other && !holdsFile(*other)) other.reset();
    return other;
}

UniqueFd openUserDataFolder(const AppendPlace& place) {
    makeDataHome(place.dataHome, place.name);
    UniqueFd folder(::open(place.dataHome.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) throw folderError(place.name, "cannot open the folder ", place.dataHome, errno);
    for (const std::string& folderName : place.folders) folder = enterOwnFolder(folder.get(), folderName, place.name);
    return folder;
}

}  // namespace kelpin
