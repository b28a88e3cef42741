#include "support/long_tag_lines.h"

#include "console/screen_model.h"

namespace kelpin::test {

std::vector<LongLineCase> longLineCases() {
    std::vector<std::size_t> mixed(20, 30);
    mixed.insert(mixed.end(), {152, 422});
    mixed.insert(mixed.end(), 18, 30);
    mixed.insert(mixed.end(), {2000, 8});
    return {
        // Two rows a line: 11 lines below the header, then 11 a screen.
        {"TwentyNineOf152", std::vector<std::size_t>(29, 152), {{23, true}, {22, true}, {14, false}}},
        // Six rows a line: three a screen, never a line cut by the top.
        {"TenOf422", std::vector<std::size_t>(10, 422), {{19, true}, {18, true}, {18, true}, {6, false}}},
        // A line longer than a screen starts one and goes on a screenful
        // (23 rows) at a time.
        {"LongerThanAScreen", {3000, 8}, {{1, true}, {23, true}, {16, false}}},
        {"ExactlyAScreenful", {1840, 8}, {{1, true}, {23, true}, {1, false}}},
        {"ThreeScreenfuls", {5000}, {{1, true}, {23, true}, {23, true}, {17, false}}},
        // Twenty short lines and one of two rows fill the first screen by
        // count; the next one ends by rows; a long line starts afresh.
        {"Mixed", mixed, {{23, true}, {23, true}, {1, true}, {23, true}, {3, false}}},
    };
}

std::vector<std::string> longTagLines(const std::vector<std::size_t>& lengths) {
    std::vector<std::string> lines{"<<<  Files Tagged From FILES.LST On 03-07-1993 At 21:05:09  >>>"};
    for (const std::size_t length : lengths) {
        std::string line = "LINE" + std::to_string(lines.size()) + " ";
        for (std::size_t index = 0; line.size() < length; ++index) line.push_back(static_cast<char>('a' + index % 26));
        line.resize(length);
        lines.push_back(line);
    }
    return lines;
}

std::string tagFileBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

std::vector<std::string> rowsOf(const std::vector<std::string>& lines) {
    std::vector<std::string> rows;
    for (const std::string& line : lines) {
        if (line.empty()) rows.emplace_back();
        for (std::size_t start = 0; start < line.size(); start += screenColumns) {
            rows.push_back(line.substr(start, screenColumns));
        }
    }
    return rows;
}

}  // namespace kelpin::test
