/*
 * Measures and lowers a file's share of the Linux page cache, and times a plain scan of the file.
 * OpenFile and Mapping own the descriptor and the mapping, so leaving a scope releases them, and
 * failed system calls become exceptions that name the call and the path. dropFromPageCache tries
 * the cheap way first and lets residentFraction decide whether the system-wide way is needed.
 */
#include "page_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bench_report.h"

namespace kelpin::bench {

namespace {

class OpenFile {
public:
    explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), path_(path) {
        if (fd_ < 0) fail("open");
        struct stat status {};
        if (::fstat(fd_, &status) != 0) fail("fstat");
        size_ = static_cast<std::size_t>(status.st_size);
    }
    ~OpenFile() { ::close(fd_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }
    std::size_t size() const { return size_; }
    // Reads errno, so nothing that may change errno can come between the failed call and this one.
    [[noreturn]] void fail(const char* call) const {
        throw std::runtime_error(format("%s %s: %s", call, path_.c_str(), std::strerror(errno)));
    }

private:
    int fd_;
    std::string path_;
    std::size_t size_ = 0;
};

class Mapping {
public:
    explicit Mapping(const OpenFile& file) : size_(file.size()) {
        data_ = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, file.fd(), 0);
        if (data_ == MAP_FAILED) file.fail("mmap");
    }
    ~Mapping() { ::munmap(data_, size_); }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    void* data() const { return data_; }

private:
    void* data_;
    std::size_t size_;
};

constexpr double mostResident = 0.01;

bool dropWholePageCache() {
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, "1", 1) == 1;
    ::close(fd);
    return written;
}

}  // namespace

std::string dropFromPageCache(const std::string& path) {
    {
        const OpenFile file(path);
        if (::fsync(file.fd()) != 0) file.fail("fsync");
        // fsync comes first because the advice leaves dirty pages in place. The zeros mean the
        // whole file. The call returns its error number without setting errno, hence the copy for
        // fail.
        if (const int error = ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_DONTNEED)) {
            errno = error;
            file.fail("posix_fadvise");
        }
    }
    if (residentFraction(path) <= mostResident) return "fsync and posix_fadvise(POSIX_FADV_DONTNEED)";
    ::sync();
    // Writing 1 drops only clean pages, so sync has to run before it.
    if (dropWholePageCache() && residentFraction(path) <= mostResident) return "/proc/sys/vm/drop_caches";
    throw std::runtime_error(
        format("%s: %.0f%% of its pages stay in the page cache", path.c_str(), 100 * residentFraction(path)));
}

double residentFraction(const std::string& path) {
    const OpenFile file(path);
    // mmap refuses a length of zero, and the division at the end would have no pages to divide by.
    if (file.size() == 0) return 0;
    const Mapping mapping(file);
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up, since mincore writes one byte per page: with 4096-byte pages, 4097 bytes need
    // (4097 + 4095) / 4096 = 2 entries.
    std::vector<unsigned char> pages((file.size() + page - 1) / page);
    if (::mincore(mapping.data(), file.size(), pages.data()) != 0) file.fail("mincore");
    std::size_t resident = 0;
    // Only the lowest bit says resident; the others are reserved.
    for (const unsigned char flags : pages) resident += flags & 1;
    return static_cast<double>(resident) / static_cast<double>(pages.size());
}

double memchrPassSeconds(const std::string& path) {
    const OpenFile file(path);
    const auto start = std::chrono::steady_clock::now();
    const void* found = nullptr;
    {
        // The inner scope puts the unmap inside the timed span. Afterwards found is only compared
        // with null, not read through.
        const Mapping mapping(file);
        // A byte no list holds: the pass goes to the end.
        found = std::memchr(mapping.data(), '\x01', file.size());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (found != nullptr) throw std::runtime_error(path + ": holds the byte 0x01; the memchr pass stopped early");
    return seconds;
}

}  // namespace kelpin::bench
