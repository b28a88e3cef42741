/*
 * Writes, reads and measures whole files as raw bytes, throwing when a write or an open for
 * reading fails.
 */
#include "support/file_bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelpin::test {

void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out errors still held back by the buffer, which the destructor would
    // swallow.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeSparseBytes(const std::string& path, std::string_view before, std::int64_t hole, std::string_view after) {
    writeBytes(path, before);
    const int fd = ::open(path.c_str(), O_WRONLY);
    const auto offset = static_cast<off_t>(before.size() + static_cast<std::size_t>(hole));
    // Writing past the end leaves the hole. ftruncate matters when after is empty, since writing
    // no bytes does not lengthen a file: 3 bytes before and a hole of 100 must still give 103.
    const bool written = fd >= 0 && ::pwrite(fd, after.data(), after.size(), offset) == std::ssize(after) &&
                         ::ftruncate(fd, offset + static_cast<off_t>(after.size())) == 0;
    if (fd >= 0) ::close(fd);
    if (!written) throw std::runtime_error("cannot write " + path);
}

std::int64_t sizeOfFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

}  // namespace kelpin::test
