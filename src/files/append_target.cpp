#include "files/append_target.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace kelpin {

namespace {

void refuseUnlessSoleRegularFile(const struct stat& status, const std::string& name) {
    if (!S_ISREG(status.st_mode)) throw notARegularFile(name, status.st_mode);
    if (status.st_nlink > 1) throw FileError(name, "has more than one hard link");
}

}  // namespace

UniqueFd openAppendTarget(int folder, const std::string& path, const std::string& name, mode_t mode) {
    struct stat seen {};
    if (::fstatat(folder, path.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0) {
        refuseUnlessSoleRegularFile(seen, name);
    } else if (errno != ENOENT) {
        throw fileError(name, errno);
    }
    // Read too, to see whether the file ends in a line end. Whatever was
    // planted since the look: O_NOFOLLOW refuses a link (ELOOP),
    // O_NONBLOCK and O_NOCTTY keep a FIFO or terminal from holding or taking
    // the program, and the handle is checked again. The umask narrows 0666.
    UniqueFd fd(::openat(folder, path.c_str(),
                         O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    if (!fd.valid()) throw errno == ELOOP ? FileError(name, "is a symbolic link") : fileError(name, errno);
    refuseUnlessSoleRegularFile(statusOf(fd.get(), name), name);
    makeBlocking(fd.get(), name);
    return fd;
}

bool namesOpenFile(int folder, const std::string& path, int fd, const std::string& name) {
    struct stat named {};
    if (::fstatat(folder, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return false;
        throw fileError(name, errno);
    }
    const struct stat held = statusOf(fd, name);
    if (named.st_dev != held.st_dev || named.st_ino != held.st_ino) return false;
    refuseUnlessSoleRegularFile(held, name);
    return true;
}

}  // namespace kelpin
