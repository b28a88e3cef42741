#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "files/held_line.h"
#include "files/text_file.h"

namespace kelpin {

// A file's entry in a list: its file line, and the description lines right
// after it, each beginning with a blank, up to the first line that does not
// (an empty line ends it too). PCBoard-style lists continue a description on
// lines of blanks and `|`, FILES.BBS lists indent it under the name.

// A line that names a file has a period among its first twelve characters.
bool isFileLine(std::string_view line);
// A line that begins with a blank (a space or a tab).
bool isDescriptionLine(std::string_view line);

// How far an entry is looked through, back from a description line for its
// file line and on from its file line for its description: at most this many
// description lines, in at most this many bytes. A description longer than
// that counts as no entry's, and one cut there is tagged up to the cut.
inline constexpr std::size_t longestDescription = 200;
inline constexpr std::int64_t entryReach = 256 * 1024;

// The file line of the entry whose description line `line` is, read back
// from the list; none where the lines before it reach no file line within
// the bounds. The list's reading position does not move.
// Throws: FileError where the list cannot be read.
std::optional<HeldLine> entryFileLine(TextFile& list, const HeldLine& line);

// The entry that begins at its file line: that line, then its description
// lines read on from the list, within the bounds. The list's reading
// position does not move.
// Throws: FileError where the list cannot be read.
std::vector<HeldLine> entryLines(TextFile& list, const HeldLine& fileLine);

}  // namespace kelpin
