#include "support/plain_line_scan.h"

namespace kelpin::test {

std::size_t plainLatestLongerThan(std::string_view region, std::size_t length) {
    std::size_t end = region.size();
    while (end > 0) {
        const std::size_t lineFeed = end - 1;
        const std::size_t contentEnd = lineFeed > 0 && region[lineFeed - 1] == '\r' ? lineFeed - 1 : lineFeed;
        const std::size_t before = lineFeed == 0 ? std::string_view::npos : region.rfind('\n', lineFeed - 1);
        const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
        if (contentEnd - start > length) return contentEnd;
        end = start;
    }
    return std::string_view::npos;
}

}  // namespace kelpin::test
