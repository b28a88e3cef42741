/*
 * Two separate walks over the line ends of a text, with no state kept between calls: one goes from
 * the last line back and stops at the first that is too long, the other goes forward and collects
 * each line with its offsets. Both count a CR as part of the line end only directly before an LF.
 */
#include "support/plain_line_scan.h"

#include <string.h>

namespace kelpin::test {

std::size_t plainLatestLongerThan(std::string_view region, std::size_t length) {
    std::size_t end = region.size();
    while (end > 0) {
        const std::size_t lineFeed = end - 1;
        // The last byte is taken for an LF unchecked. For "abc\r\n" lineFeed is 4 and contentEnd
        // 3, so a length of 2 returns 3, while a length of 3 does not.
        const std::size_t contentEnd = lineFeed > 0 && region[lineFeed - 1] == '\r' ? lineFeed - 1 : lineFeed;
        // memrchr, not rfind: the fuzz targets' instrumentation would cost a
        // call for each byte compared.
        const void* before = ::memrchr(region.data(), '\n', lineFeed);
        const std::size_t start = before == nullptr ? 0 : static_cast<const char*>(before) - region.data() + 1;
        if (contentEnd - start > length) return contentEnd;
        end = start;
    }
    return std::string_view::npos;
}

std::vector<PlainLine> plainLines(std::string_view file) {
    std::vector<PlainLine> lines;
    std::size_t start = 0;
    while (start < file.size()) {
        const std::size_t lineFeed = file.find('\n', start);
        if (lineFeed == std::string_view::npos) {
            std::string_view rest = file.substr(start);
            // "a\n" and then Ctrl-Z gives one line whose position moves from 3 to 4.
            if (rest == "\x1A" && !lines.empty()) {
                lines.back().position += 1;
                break;
            }
            if (rest.ends_with('\x1A')) rest.remove_suffix(1);
            lines.push_back(
                {static_cast<std::int64_t>(start), std::string(rest), static_cast<std::int64_t>(file.size()) + 1});
            break;
        }
        std::string_view text = file.substr(start, lineFeed - start);
        if (text.ends_with('\r')) text.remove_suffix(1);
        lines.push_back({static_cast<std::int64_t>(start), std::string(text), static_cast<std::int64_t>(lineFeed) + 2});
        start = lineFeed + 1;
    }
    return lines;
}

}  // namespace kelpin::test
