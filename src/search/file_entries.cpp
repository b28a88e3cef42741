#include "search/file_entries.h"

#include <algorithm>
#include <string>

#include "files/line_format.h"

namespace kelpin {

namespace {

// The byte after a line's end (CR LF, LF, or none at the file's end).
std::int64_t afterLineEnd(TextFile& list, const HeldLine& line) {
    const std::int64_t contentEnd = line.start + line.length;
    const std::string end = list.bytesBetween(contentEnd, std::min(contentEnd + 2, list.length()));
    if (end.starts_with("\r\n")) return contentEnd + 2;
    if (end.starts_with('\n')) return contentEnd + 1;
    return contentEnd;
}

bool isDosNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipBlanks(std::string_view line, std::size_t at) {
    while (at < line.size() && isBlank(line[at])) ++at;
    return at;
}

std::size_t skipDigits(std::string_view line, std::size_t at) {
    while (at < line.size() && isDigit(line[at])) ++at;
    return at;
}

// Blanks, a size, blanks and a date MM-DD-YY (or MM-DD-YYYY) from `at`.
bool sizeAndDateFrom(std::string_view line, std::size_t at) {
    const std::size_t sizeAt = skipBlanks(line, at);
    const std::size_t sizeEnd = skipDigits(line, sizeAt);
    if (sizeAt == at || sizeEnd == sizeAt) return false;
    std::size_t dateAt = skipBlanks(line, sizeEnd);
    if (dateAt == sizeEnd) return false;
    for (const std::size_t width : {2U, 2U}) {
        if (skipDigits(line, dateAt) != dateAt + width || dateAt + width >= line.size() || line[dateAt + width] != '-')
            return false;
        dateAt += width + 1;
    }
    const std::size_t yearEnd = skipDigits(line, dateAt);
    return (yearEnd == dateAt + 2 || yearEnd == dateAt + 4) && (yearEnd == line.size() || isBlank(line[yearEnd]));
}

// A line read back: its start in the bytes and its content without the line end.
struct LineBack {
    std::size_t start;
    std::string_view content;
};

// The nearest of the lines that end before bytes[end] that `wanted` takes,
// the latest first, at most the longest description's lines looked at; none
// once a line may begin before the bytes (the first, where the window cut it).
template <class Wanted>
std::optional<LineBack> nearestLineBack(std::string_view bytes, std::size_t end, bool windowCut, Wanted wanted) {
    for (std::size_t looked = 0; looked < longestDescription && end > 0; ++looked) {
        const std::size_t lineFeedAt = end - 1;
        const std::size_t start = lineStartOf(bytes, lineFeedAt);
        if (start == 0 && windowCut) return std::nullopt;
        const LineBack line{start, bytes.substr(start, contentEndBefore(bytes, lineFeedAt) - start)};
        if (wanted(line.content)) return line;
        end = start;
    }
    return std::nullopt;
}

// The description column of the nearest line with an extension that ends
// before bytes[end].
std::optional<std::size_t> columnBefore(std::string_view bytes, std::size_t end, bool windowCut) {
    const auto fileLine =
        nearestLineBack(bytes, end, windowCut, [](std::string_view line) { return isFileLine(line); });
    return fileLine ? descriptionColumnOf(fileLine->content) : std::nullopt;
}

}  // namespace

bool isFileLine(std::string_view line) { return line.substr(0, 12).find('.') != std::string_view::npos; }

bool isDescriptionLine(std::string_view line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

std::optional<std::size_t> descriptionColumnOf(std::string_view fileLine) {
    std::size_t wordEnd = 0;
    while (wordEnd < fileLine.size() && !isBlank(fileLine[wordEnd])) ++wordEnd;
    const std::size_t column = skipBlanks(fileLine, wordEnd);
    if (column == wordEnd || column == fileLine.size()) return std::nullopt;
    return column;
}

bool isBareNameFileLine(std::string_view line, std::optional<std::size_t> descriptionColumn) {
    std::size_t nameEnd = 0;
    while (nameEnd < line.size() && isDosNameCharacter(line[nameEnd])) ++nameEnd;
    if (nameEnd == 0 || nameEnd > 8 || nameEnd == line.size() || !isBlank(line[nameEnd])) return false;
    if (sizeAndDateFrom(line, nameEnd)) return true;
    return descriptionColumn && descriptionColumnOf(line) == descriptionColumn;
}

bool namesAFile(TextFile& list, const HeldLine& line) {
    if (isFileLine(line.text)) return true;
    // Only a bare name that anything follows is worth reading the list back for.
    if (!isBareNameFileLine(line.text, descriptionColumnOf(line.text))) return false;
    const std::int64_t windowStart = std::max<std::int64_t>(0, line.start - entryReach);
    const std::string bytes = list.bytesBetween(windowStart, line.start);
    return isBareNameFileLine(line.text, columnBefore(bytes, bytes.size(), windowStart > 0));
}

std::optional<HeldLine> entryFileLine(TextFile& list, const HeldLine& line) {
    const std::int64_t windowStart = std::max<std::int64_t>(0, line.start - entryReach);
    const std::string bytes = list.bytesBetween(windowStart, line.start);
    // `line` is the description's first line counted; bytes ends with the
    // line end of the line before it.
    const bool windowCut = windowStart > 0;
    const auto notDescription = nearestLineBack(bytes, bytes.size(), windowCut,
                                                [](std::string_view content) { return !isDescriptionLine(content); });
    if (!notDescription) return std::nullopt;
    const auto [start, content] = *notDescription;
    if (!isFileLine(content) && !isBareNameFileLine(content, columnBefore(bytes, start, windowCut)))
        return std::nullopt;
    return heldLineOf(content, windowStart + static_cast<std::int64_t>(start));
}

std::vector<HeldLine> entryLines(TextFile& list, const HeldLine& fileLine) {
    std::vector<HeldLine> lines{fileLine};
    const std::int64_t windowStart = afterLineEnd(list, fileLine);
    const std::int64_t fileEnd = list.length();
    const std::int64_t windowEnd = std::min(fileEnd, windowStart + entryReach);
    const std::string bytes = list.bytesBetween(windowStart, windowEnd);
    std::size_t start = 0;
    while (lines.size() <= longestDescription && start < bytes.size()) {
        const std::size_t lineFeedAt = lineFeedFrom(bytes, start);
        std::size_t contentEnd = 0;
        if (lineFeedAt != std::string::npos) {
            contentEnd = contentEndBefore(bytes, lineFeedAt);
        } else if (windowEnd == fileEnd) {
            contentEnd = contentEndAtFileEnd(bytes);
        } else {
            break;  // cut by the bounds
        }
        const std::string_view content(bytes.data() + start, contentEnd - start);
        if (!isDescriptionLine(content)) break;
        lines.push_back(heldLineOf(content, windowStart + static_cast<std::int64_t>(start)));
        if (lineFeedAt == std::string::npos) break;
        start = lineFeedAt + 1;
    }
    return lines;
}

}  // namespace kelpin
