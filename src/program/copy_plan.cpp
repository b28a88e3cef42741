/*
 * Works out which files the tagged lines ask for and in which area each lies. taggedFiles reads a
 * tag file into names, each with the area of the heading above it and a key for its line. For a
 * list, takeAreasFromList then reads the list itself and replaces those areas by matching the
 * keys, and eachOnce drops the repeats. A line whose area cannot be settled is not an error here:
 * its file stays in the result with the reason in outcome.result.
 */
#include "program/copy_plan.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "console/screen_model.h"
#include "discs/area_list.h"
#include "discs/list_names.h"
#include "files/area_heading.h"
#include "files/entry_name.h"
#include "files/text_file.h"
#include "state/tagged_lines.h"

namespace kelpin {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A line's first word, where the line begins with one. Of a long line only
// its first row is looked at: a name is never that long.
std::optional<std::string> firstWord(const HeldLine& line) {
    const std::string_view text =
        line.isWhole() ? std::string_view(line.text) : std::string_view(line.text).substr(0, screenColumns);
    if (text.empty() || isBlank(text.front())) return std::nullopt;
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end])) ++end;
    return std::string(withoutVersion(text.substr(0, end)));
}

// What tells two lines apart: a short line's bytes, a long one's length and
// digest.
std::string lineKey(const HeldLine& line) {
    // The first character keeps the two kinds apart: a short line that reads "#200:7" gets the key
    // "=#200:7", never that of a long line.
    if (line.isWhole()) return "=" + line.text;
    return "#" + std::to_string(line.length) + ":" + std::to_string(line.digest);
}

// The key serves to find the line again in the list; eachOnce leaves it behind.
struct TaggedFile {
    WantedFile file;
    std::string lineKey;
};

std::vector<TaggedFile> taggedFiles(TaggedLines& lines) {
    std::vector<TaggedFile> tagged;
    // Stays empty until the first heading, and starts empty for each tag file, so no area carries
    // over from one to the next.
    std::vector<std::string> area;
    while (!lines.atEnd()) {
        const HeldLine line = lines.readLine();
        if (isAreaHeading(line.text)) {
            area = headingArea(line.text);
        } else if (std::optional<std::string> name = firstWord(line)) {
            tagged.push_back({WantedFile{area, std::move(*name), {}}, lineKey(line)});
        }
    }
    return tagged;
}

// Each tagged line's area from the headings above it in the list.
void takeAreasFromList(TextFile list, std::vector<TaggedFile>& tagged) {
    // One key may stand for several tagged lines, as when both tag places hold the same line.
    std::unordered_map<std::string, std::vector<std::size_t>> byLine;
    for (std::size_t i = 0; i < tagged.size(); ++i) byLine[tagged[i].lineKey].push_back(i);
    // Nothing means the line was not met in the list; an empty area means it was met above the
    // first heading.
    std::vector<std::optional<std::vector<std::string>>> found(tagged.size());
    bool headings = false;
    std::vector<std::string> area;
    while (!list.atEnd()) {
        const HeldLine line = list.readLine();
        if (isAreaHeading(line.text)) {
            headings = true;
            area = headingArea(line.text);
            continue;
        }
        const auto same = byLine.find(lineKey(line));
        if (same == byLine.end()) continue;
        for (const std::size_t index : same->second) {
            if (!found[index]) {
                // The first meeting sets the area. The same line again under the same heading
                // changes nothing, while under another heading it makes the file ambiguous.
                found[index] = area;
            } else if (*found[index] != area) {
                tagged[index].file.outcome.result = CopyResult::ambiguous;
            }
        }
    }
    list.close();
    for (std::size_t i = 0; i < tagged.size(); ++i) {
        WantedFile& file = tagged[i].file;
        // Known only once the whole list is read. Without headings the areas from the tag file are
        // dropped too, and a line missing from the list is not marked.
        if (!headings) {
            file.area.clear();
        } else if (!found[i]) {
            file.outcome.result = CopyResult::notInList;
        } else {
            file.area = std::move(*found[i]);
        }
    }
}

// Where the same name in the same area is tagged again, once.
std::vector<WantedFile> eachOnce(std::vector<TaggedFile> tagged) {
    std::set<std::u32string> seen;
    std::vector<WantedFile> files;
    for (TaggedFile& one : tagged) {
        // The result leads the key, so files with different results stay apart. The zero after
        // each folder keeps the folders "AB", "C" from matching "A", "BC".
        std::u32string key(1, static_cast<char32_t>(one.file.outcome.result));
        for (const std::string& folder : one.file.area) key += componentKey(folder) + U'\0';
        key += componentKey(one.file.name);
        if (seen.insert(std::move(key)).second) files.push_back(std::move(one.file));
    }
    return files;
}

}  // namespace

std::vector<WantedFile> wantedFilesOf(const DiscName& named, std::span<const AppendPlace> places) {
    std::vector<TaggedFile> tagged;
    for (const AppendPlace& place : places) {
        TaggedLines lines(place.name);
        std::ranges::move(taggedFiles(lines), std::back_inserter(tagged));
    }
    // A disc takes neither branch and keeps the areas its tag files gave.
    if (named.kind == NameKind::list) takeAreasFromList(openForReading(named.given), tagged);
    if (named.kind == NameKind::compressedList) {
        takeAreasFromList(openForReading(readCompressedList(named).file, named.given), tagged);
    }
    return eachOnce(std::move(tagged));
}

DiscName sourceOf(const DiscName& named) {
    if (named.isDisc()) return named;
    DiscName folder;
    folder.kind = NameKind::folder;
    const std::size_t slash = named.path.rfind('/');
    // "/lists/FILES.BBS" gives "/lists", "FILES.BBS" gives ".", and "/FILES.BBS" gives "/", where
    // the cut alone would leave an empty path.
    folder.path = slash == std::string::npos ? "." : slash == 0 ? "/" : named.path.substr(0, slash);
    folder.given = folder.path;
    return folder;
}

}  // namespace kelpin
