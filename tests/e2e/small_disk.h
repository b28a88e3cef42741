#pragma once

// Mounts for runs of the real program, in a mount namespace of this test
// process's own, so that nobody else sees them and nothing outside changes:
// a small disk that fills up on demand, a folder bound over another.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace kelpin::e2e {

inline std::string systemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Moves this process into a mount namespace of its own whose mounts reach no
// other; "" once done, otherwise why not. Needs CAP_SYS_ADMIN.
inline std::string enterPrivateMounts() {
    if (::unshare(CLONE_NEWNS) != 0) return systemError("unshare(CLONE_NEWNS)");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return systemError("private mounts");
    return "";
}

// A folder seen in the place of another, which stays untouched beneath.
class BoundOver {
public:
    BoundOver(const std::string& folder, std::string target) : target_(std::move(target)) {
        why_ = enterPrivateMounts();
        if (why_.empty() && ::mount(folder.c_str(), target_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            why_ = systemError("bind mount");
        }
    }
    ~BoundOver() {
        if (why_.empty()) ::umount2(target_.c_str(), MNT_DETACH);
    }
    BoundOver(const BoundOver&) = delete;
    BoundOver& operator=(const BoundOver&) = delete;
    // "" once mounted, otherwise why not.
    const std::string& whyNot() const { return why_; }

private:
    std::string target_;
    std::string why_;
};

// A 64 KiB tmpfs on a folder, in a mount namespace of this test process's
// own, so that nobody else sees it; the runs started from here inherit it.
// Needs CAP_SYS_ADMIN.
class SmallDisk {
public:
    explicit SmallDisk(std::string folder) : folder_(std::move(folder)) {
        std::filesystem::create_directory(folder_);
        why_ = enterPrivateMounts();
        if (why_.empty() && ::mount("kelpin-test", folder_.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
            why_ = systemError("mount tmpfs");
        }
    }
    ~SmallDisk() {
        if (why_.empty()) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    // "" once mounted, otherwise why not.
    const std::string& whyNot() const { return why_; }
    // Writes a page at a time until the file system has no page left.
    void fill() const {
        const int fd = ::open((folder_ + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string page(4096, 'f');
        while (fd >= 0 && ::write(fd, page.data(), page.size()) > 0) {
        }
        ::close(fd);
    }
    void empty() const { std::filesystem::remove(folder_ + "/FILLER"); }

private:
    std::string folder_;
    std::string why_;
};

}  // namespace kelpin::e2e
