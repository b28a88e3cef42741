#include "files/read_back.h"

#include <algorithm>

#include "console/terminal_signals.h"
#include "files/line_format.h"

namespace kelpin {

namespace {

constexpr std::int64_t slice = 64 * 1024;

}  // namespace

std::int64_t afterLastLineFeed(const ReadRange& read, std::int64_t end) {
    while (end > 0) {
        throwIfInterrupted();
        const std::int64_t from = std::max<std::int64_t>(0, end - slice);
        const std::string bytes = read(from, end);
        // Cut meanwhile by another program: what is left is looked at again.
        if (static_cast<std::int64_t>(bytes.size()) < end - from) {
            end = from + static_cast<std::int64_t>(bytes.size());
            continue;
        }
        if (const std::size_t at = lastLineFeedBefore(bytes, bytes.size()); at != std::string::npos) {
            return from + static_cast<std::int64_t>(at) + 1;
        }
        end = from;
    }
    return 0;
}

std::optional<LineBack> nearestLineBack(const ReadRange& read, std::int64_t end, std::int64_t floor,
                                        const std::function<bool(std::string_view)>& wanted) {
    floor = std::max<std::int64_t>(0, floor);
    while (end > floor) {
        throwIfInterrupted();
        const std::int64_t from = std::max(floor, end - slice);
        const std::string bytes = read(from, end);
        if (static_cast<std::int64_t>(bytes.size()) < end - from) return std::nullopt;  // cut meanwhile
        // bytes ends with an LF; `at` is always a line start within them.
        std::size_t at = bytes.size();
        while (at > 0) {
            const std::size_t lineFeedAt = at - 1;
            const std::size_t start = lineStartOf(bytes, lineFeedAt);
            if (start == 0 && from > 0) break;  // may start before the bytes
            const std::string_view content(bytes.data() + start, contentEndBefore(bytes, lineFeedAt) - start);
            if (wanted(content)) return LineBack{from + static_cast<std::int64_t>(start), std::string(content)};
            at = start;
        }
        if (from == 0 || from == floor) return std::nullopt;
        // A line that fills the slice is passed over to where it starts.
        end = at < bytes.size() ? from + static_cast<std::int64_t>(at) : afterLastLineFeed(read, end - 1);
    }
    return std::nullopt;
}

}  // namespace kelpin
