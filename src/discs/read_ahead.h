#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelpin {

// Whether the walk's caller reads the files of a name: a function of the
// name alone, asked on the listing threads.
using WantedName = bool (*)(std::string_view name);

// Files read on the listing threads, ahead of the walk's visit to them: the
// wanted ones that are small, as long as the bytes read and not yet visited
// stay within a bound; the others are read as they are visited.
// Thread: read from any thread, release from the walk's.
class ReadAhead {
public:
    explicit ReadAhead(WantedName wanted) : wanted_(wanted) {}

    // The bytes of the file `name` of the open folder, which the listing
    // found a regular file of `size` bytes: read now, where it is wanted and
    // there is room; none where it is not, or reading it fails (its visit
    // reads it again and says why).
    std::optional<std::string> read(int folder, const std::string& name, std::int64_t size);
    // The bytes read ahead of a file that has been visited.
    void release(std::size_t bytes) { held_.fetch_sub(static_cast<std::int64_t>(bytes), std::memory_order_relaxed); }

    // The largest file read ahead, and the most bytes held at once.
    static constexpr std::int64_t fileBytes = 256 * 1024;
    static constexpr std::int64_t heldBytes = 4 * 1024 * 1024;

private:
    const WantedName wanted_;
    std::atomic<std::int64_t> held_{0};
};

}  // namespace kelpin
