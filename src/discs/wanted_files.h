#pragma once

#include <string>
#include <vector>

#include "discs/copy_target.h"
#include "discs/disc_tree.h"

namespace kelpin {

// A file that a tagged line names, and where it is to be found.
struct WantedFile {
    // The folders from the root down to the file's area, as its heading
    // names them; none for the root itself.
    std::vector<std::string> area;
    // The name as the line gives it, without an ISO version.
    std::string name;
    CopyOutcome outcome;
};

// Copies every wanted file whose outcome is still pending from the source
// (a folder, or an image read in place: a disc, or a list's own folder) into
// the target, and sets its outcome: names and areas that could reach outside
// are refused; an area and a name are looked up without regard to case, the
// ISO version no part of either; an area that passes into an image in a
// folder (a shelf) is found inside it. Each image is read once, front to
// back, up to its last wanted file. Damage to an image fails the files not
// yet copied from it, with the reason.
void copyWantedFiles(const DiscName& source, std::vector<WantedFile>& wanted, CopyTarget& target);

}  // namespace kelpin
