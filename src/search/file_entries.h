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

// The column (0-based) where a file line's description starts: the first
// non-blank after its first word; none where nothing follows the word.
std::optional<std::size_t> descriptionColumnOf(std::string_view fileLine);

// A line whose first word is a DOS name without an extension (1 to 8
// upper-case letters, digits or the marks DOS names allow) names a file too
// where what follows lines up with the list's other file lines: blanks, a
// size, blanks and a date (MM-DD-YY) as PCBoard-style lists write them, or
// the description starting at `descriptionColumn`, the column of the file
// line with an extension nearest before it.
bool isBareNameFileLine(std::string_view line, std::optional<std::size_t> descriptionColumn);

// Either rule for `line` of the list, the column taken from the nearest line
// with an extension before it, looked back within the entry's bounds. The
// list's reading position does not move.
// Throws: FileError where the list cannot be read.
bool namesAFile(TextFile& list, const HeldLine& line);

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
