#include "screens/browse/line_lengths.h"

#include <cstring>

namespace kelpin {

std::size_t latestLineLongerThan(std::string_view region, std::size_t length) {
    std::size_t lineEnd = region.size();
    while (lineEnd > 0) {
        const std::size_t lineFeedAt = lineEnd - 1;
        const std::size_t contentEnd = lineFeedAt > 0 && region[lineFeedAt - 1] == '\r' ? lineFeedAt - 1 : lineFeedAt;
        const void* before = ::memrchr(region.data(), '\n', lineFeedAt);
        const std::size_t start =
            before ? static_cast<std::size_t>(static_cast<const char*>(before) - region.data()) + 1 : 0;
        if (contentEnd - start > length) return contentEnd;
        lineEnd = start;
    }
    return std::string_view::npos;
}

}  // namespace kelpin
