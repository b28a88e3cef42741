// Preloaded into the real program (LD_PRELOAD) to make faults no file system
// gives on demand, each asked for by an environment variable:
//   KELPIN_SHIM_FSYNC_FAILS=1         fsync, fdatasync and syncfs fail with EIO;
//   KELPIN_SHIM_PLANT_LINK=TARGET     an open that may make a file named
//                                     FILES.TAG first plants a symbolic link
//                                     there to TARGET, between the program's
//                                     look at the name and its open;
//   KELPIN_SHIM_SLOW_COPIES=MS        copy_file_range and write to a file
//                                     whose name starts .kelpin-copy- first
//                                     sleep MS milliseconds, so that a copy
//                                     lasts long enough to be watched.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool fsyncFails() { return std::getenv("KELPIN_SHIM_FSYNC_FAILS") != nullptr; }

void plantLinkBefore(const char* path, int flags) {
    const char* target = std::getenv("KELPIN_SHIM_PLANT_LINK");
    if (target == nullptr || (flags & O_CREAT) == 0) return;
    const char* slash = std::strrchr(path, '/');
    // A link already there (from an earlier open) is kept; the test sees it.
    if (std::strcmp(slash != nullptr ? slash + 1 : path, "FILES.TAG") == 0 && ::symlink(target, path) != 0) return;
}

using OpenAt = int (*)(int, const char*, int, ...);

int realOpenAt(const char* symbol, int folder, const char* path, int flags, mode_t mode) {
    static OpenAt next = reinterpret_cast<OpenAt>(::dlsym(RTLD_NEXT, symbol));
    plantLinkBefore(path, flags);
    return next(folder, path, flags, mode);
}

// Whether the descriptor is a copy's temporary file.
bool isCopyBeingMade(int fd) {
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    const char* slash = std::strrchr(path, '/');
    return std::strncmp(slash != nullptr ? slash + 1 : path, ".kelpin-copy-", 13) == 0;
}

void slowDownCopyTo(int fd) {
    const char* milliseconds = std::getenv("KELPIN_SHIM_SLOW_COPIES");
    if (milliseconds != nullptr && isCopyBeingMade(fd))
        ::usleep(static_cast<useconds_t>(std::atoi(milliseconds)) * 1000);
}

// A call that forces data to disk: failing with EIO where asked, else the real one.
int syncedOrFailed(const char* symbol, int fd) {
    if (fsyncFails()) {
        errno = EIO;
        return -1;
    }
    return reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, symbol))(fd);
}

mode_t modeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

int fsync(int fd) { return syncedOrFailed("fsync", fd); }

int fdatasync(int fd) { return syncedOrFailed("fdatasync", fd); }

ssize_t copy_file_range(int from, off64_t* fromOffset, int to, off64_t* toOffset, size_t length, unsigned flags) {
    slowDownCopyTo(to);
    static auto next = reinterpret_cast<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned)>(
        ::dlsym(RTLD_NEXT, "copy_file_range"));
    return next(from, fromOffset, to, toOffset, length, flags);
}

ssize_t write(int fd, const void* bytes, size_t count) {
    slowDownCopyTo(fd);
    static auto next = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(::dlsym(RTLD_NEXT, "write"));
    return next(fd, bytes, count);
}

int syncfs(int fd) { return syncedOrFailed("syncfs", fd); }

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return realOpenAt("openat", folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return realOpenAt("openat64", folder, path, flags, mode);
}
}
