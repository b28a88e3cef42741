#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "discs/tag_name.h"
#include "state/app_state.h"

namespace kelpin {

// The tag file in use as the screens name it: the name built from the
// list's where it lies beside the list, else its path in the user's data
// folder, with ~ for the home folder.
std::string shownTagName(const AppState& state);
std::string headerLineFor(std::string_view listName, std::string_view date, std::string_view time);
// Whether a line has the header line's form, for any list, date and time.
bool isHeaderLine(std::string_view line);
// What heads a tag file's lines on screen and on paper where the list's tags
// lie in two places.
inline constexpr std::string_view tagPlaceOpening = "Tags In ";
// The places that hold the list's tags, beside the list first: the one in
// use (taken as there), and the other where an earlier run left a tag file.
std::vector<AppendPlace> tagPlacesFrom(const AppendPlace& inUse, const std::string& tagName);
// The places that hold the tags of the list or disc named as typed.
std::vector<AppendPlace> tagPlacesOf(std::string_view listName);
// The line that names a place of the tag file, fitted to its row.
std::string tagPlaceLine(const AppendPlace& place);
// Decides where the tag file lies (tagPlace) and opens it for appending; an
// empty tag file gets the header line. Finds where the tags lie (tagPlaces).
void openTagFile(AppState& state);
// The lines a tag of `line` writes: the line itself, or with --entries the
// whole entry of the file it names or describes, from its file line.
std::vector<HeldLine> linesTaggedWith(AppState& state, const HeldLine& line);
// Writes lines of the list to the tag file in one append, whole or absent:
// lines of a disc's area after the area's heading, where the tag file's last
// heading names another area.
void tagLines(AppState& state, std::span<const HeldLine> lines);
// What the run says at its end of where the list's tags lie, where that is
// not just beside the list: in the user's data folder (and why), or in two places.
std::optional<std::string> tagPlacesNote(const AppState& state);
// Closes the tag file and opens it again for appending; a tag file found
// empty gets the header line.
void reopenTagFile(AppState& state);

}  // namespace kelpin
