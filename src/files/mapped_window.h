#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kelpin {

// A read-only map of one stretch of an open file at a time, so that the
// bytes are read where the kernel keeps them instead of being copied out.
//
// A file cut short under a map would kill the program with SIGBUS at the
// first read past its new end, as would a page the disk fails to give. Here
// such a read finds zeros from there to the window's end instead, and
// cutShort() tells; a reader must not trust bytes it looked at until it has
// asked. A SIGBUS that is not such a read goes on as if no window had ever
// been opened.
class MappedWindow {
public:
    // A window onto fd, with nothing mapped yet, or none when too many
    // windows are open at once. Whether the system maps the file's kind at
    // all shows at the first map.
    static std::unique_ptr<MappedWindow> open(int fd);
    ~MappedWindow();
    MappedWindow(const MappedWindow&) = delete;
    MappedWindow& operator=(const MappedWindow&) = delete;

    // Maps the file's bytes from start, a multiple of pageSize(), in place of
    // the stretch mapped before; 0, or the errno of a failed map, after which
    // nothing is mapped.
    int map(std::int64_t start, std::size_t length);
    // Unmaps and forgets that the file was ever cut short.
    void reset();
    const char* data() const { return data_; }
    // Whether a read through this window ran past the file's end since it
    // was opened or reset.
    bool cutShort() const;

    static std::size_t pageSize();

private:
    MappedWindow(int fd, std::size_t slot) : fd_(fd), slot_(slot) {}
    void unmap();

    int fd_;
    std::size_t slot_;  // where the SIGBUS handler finds this window
    const char* data_ = nullptr;
    std::size_t length_ = 0;
};

}  // namespace kelpin
