#include "discs/read_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/posix_io.h"

namespace kelpin {

std::optional<std::string> ReadAhead::read(int folder, const std::string& name, std::int64_t size) {
    // An empty size tells nothing (a file of the kernel's); so does a large one.
    if (wanted_ == nullptr || size <= 0 || size > fileBytes || !wanted_(name)) return std::nullopt;
    const UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    if (status.st_size <= 0 || status.st_size > fileBytes) return std::nullopt;
    if (held_.fetch_add(status.st_size, std::memory_order_relaxed) + status.st_size > heldBytes) {
        release(static_cast<std::size_t>(status.st_size));
        return std::nullopt;
    }
    // Its bytes as they were when it was looked at: one that grows meanwhile
    // is read as it was, as if read then.
    const auto wantedBytes = static_cast<std::size_t>(status.st_size);
    try {
        std::string bytes = bytesAt(fd.get(), 0, wantedBytes, name);
        release(wantedBytes - bytes.size());
        return bytes;
    } catch (const FileError&) {
        release(wantedBytes);
        return std::nullopt;
    }
}

}  // namespace kelpin
