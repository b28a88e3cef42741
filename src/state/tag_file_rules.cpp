/*
 * Decides where a list's tags are kept, opens that file and writes tagged lines to it, and words
 * the texts that name it. openTagFile fills the state's place, open file and list of places, which
 * the naming functions and tagPlacesNote then read. A tag goes through linesTaggedWith, which
 * widens a line to its entry where asked, and then tagLines, which needs the tag file open and
 * finds the heading the lines belong under.
 */
#include "state/tag_file_rules.h"

#include "console/fitted_name.h"
#include "discs/disc_tree.h"
#include "files/append_place.h"
#include "files/area_heading.h"
#include "files/file_error.h"
#include "files/line_format.h"
#include "files/read_back.h"
#include "search/file_entries.h"
#include "state/text.h"

namespace kelpin {

namespace {

constexpr std::string_view headerStart = "<<<  Files Tagged From ";
constexpr std::string_view headerEnd = "  >>>";

// The heading line nearest above the line that starts at `start` in a single
// list; none where no line above is one.
std::optional<AreaHeading> headingAbove(const TextFile& list, std::int64_t start) {
    auto heading = nearestLineBack(list.byteRanges(), start, 0, isAreaHeading);
    if (!heading) return std::nullopt;
    return AreaHeading{heading->start, std::move(heading->content)};
}

// The path with ~ in place of the home folder it lies in.
std::string withHomeAsTilde(const std::string& path) {
    std::string folder;
    try {
        folder = homeFolder(path);
    } catch (const FileError&) {
        // With no home folder to be had, the path is shown whole.
        return path;
    }
    std::string_view home = folder;
    while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
    // The character after the folder must be a slash: with home /home/ada, /home/ada/x becomes
    // ~/x, while /home/adam/x stays as it is.
    if (!home.starts_with('/') || home == "/" || !path.starts_with(home) || path.size() == home.size() ||
        path[home.size()] != '/') {
        return path;
    }
    return "~" + path.substr(home.size());
}

}  // namespace

std::string shownTagName(const AppState& state) {
    return state.tagPlace.inUserData() ? withHomeAsTilde(state.tagPlace.name) : state.tagName;
}

std::string headerLineFor(std::string_view listName, std::string_view date, std::string_view time) {
    std::string header(headerStart);
    header += listName;
    header += " On ";
    header += date;
    header += " At ";
    header += time;
    header += headerEnd;
    return header;
}

std::optional<std::string> tagPlacesNote(const AppState& state) {
    const std::string opening = "tagged lines are in ";
    if (state.tagPlaces.size() > 1)
        return opening + state.tagPlaces.front().name + " and " + state.tagPlaces.back().name;
    if (!state.tagPlace.inUserData()) return std::nullopt;
    const std::string& why = state.tagPlace.whyNotBeside;
    return opening + state.tagPlace.name + (why.empty() ? "" : " (" + why + ")");
}

bool isHeaderLine(std::string_view line) {
    // The two parts are 23 and 5 characters long. Without the length check, a 27-character line in
    // which they share one blank would pass both tests.
    return line.size() >= headerStart.size() + headerEnd.size() && line.starts_with(headerStart) &&
           line.ends_with(headerEnd);
}

std::vector<AppendPlace> tagPlacesOf(std::string_view listName) {
    const std::string tagName = describeName(upper(listName)).tagName;
    return tagPlacesFrom(placeForAppending(tagName), tagName);
}

std::vector<AppendPlace> tagPlacesFrom(const AppendPlace& inUse, const std::string& tagName) {
    std::vector<AppendPlace> places{inUse};
    if (std::optional<AppendPlace> other = otherPlaceHolding(inUse, tagName)) {
        // Goes in behind a place beside the list, or ahead of one in the user's data folder, which
        // keeps the order that tagPlacesNote reads with front and back.
        places.insert(other->inUserData() ? places.end() : places.begin(), std::move(*other));
    }
    return places;
}

std::string tagPlaceLine(const AppendPlace& place) {
    return withNameFitted(tagPlaceOpening, place.inUserData() ? withHomeAsTilde(place.name) : place.name, "");
}

void openTagFile(AppState& state) {
    state.tagPlace = placeForAppending(state.tagName);
    state.tagFile = openForAppending(state.tagPlace, state.headerLine, &state.endNotes);
    // Comes after the opening, because tagPlacesFrom lists the place in use without looking
    // whether a file is there.
    state.tagPlaces = tagPlacesFrom(state.tagPlace, state.tagName);
}

std::vector<HeldLine> linesTaggedWith(AppState& state, const HeldLine& line) {
    if (!state.entries) return {line};
    if (isDescriptionLine(line.text)) {
        // A description with no file line to be found is tagged alone.
        const std::optional<HeldLine> fileLine = entryFileLine(state.listFile, line);
        return fileLine ? entryLines(state.listFile, *fileLine) : std::vector<HeldLine>{line};
    }
    return namesAFile(state.listFile, line) ? entryLines(state.listFile, line) : std::vector<HeldLine>{line};
}

void tagLines(AppState& state, std::span<const HeldLine> lines) {
    // Requires at least one line; the first alone decides the heading for them all.
    const std::int64_t start = lines.front().start;
    // With --entries a single list's own headings go in as a disc's do.
    std::optional<AreaHeading> ownHeading;
    if (state.entries && state.areaHeadings.empty() && !isAreaHeading(lines.front().text))
        ownHeading = headingAbove(state.listFile, start);
    // May point into ownHeading, which is therefore declared outside the if.
    const AreaHeading* heading = ownHeading ? &*ownHeading : headingOver(state.areaHeadings, start);
    // A heading tagged is a heading of the tag file too: it goes in once.
    const bool underHeading = heading && heading->start != start;
    state.tagFile.writeLinesUnder(underHeading ? std::string_view(heading->line) : std::string_view(), lines,
                                  state.listFile);
}

void reopenTagFile(AppState& state) {
    state.tagFile.close();
    // Uses the place openTagFile chose and does not decide it anew.
    state.tagFile = openForAppending(state.tagPlace, state.headerLine, &state.endNotes);
}

}  // namespace kelpin
