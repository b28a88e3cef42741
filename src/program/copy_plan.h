#pragma once

#include <span>
#include <vector>

#include "discs/disc_tree.h"
#include "discs/wanted_files.h"
#include "files/append_place.h"

namespace kelpin {

// The files that the tagged lines of the tag files in the places name (each
// line's first word; a line that begins with a blank, an empty one and a
// heading name none), each once, with its area. For a disc, the heading above
// the line in its tag file. For a list with headings of its own, the one
// above the line in the list: a line that stands under two is ambiguous, one
// the list no longer holds has no area; for a list without, the list's own
// folder.
std::vector<WantedFile> wantedFilesOf(const DiscName& named, std::span<const AppendPlace> places);

// Where the files of a disc or list are: the disc itself, or the list's folder.
DiscName sourceOf(const DiscName& named);

}  // namespace kelpin
