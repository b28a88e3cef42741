#pragma once

#include <string>

namespace kelpin {

// `kelpin --copy DEST NAME`: copies into the folder DEST (made if missing)
// the file that each tagged line of the list or disc NAME (as typed at the
// prompt) names, from its area, and writes one summary line to standard
// output. Gives the exit status: 0 only when every tagged file is in DEST.
// A tag file, list or DEST that cannot be used throws FileError; an
// interrupting signal ends it by Interrupted, no temporary file left.
int copyTaggedFiles(const std::string& destination, const std::string& listName);

}  // namespace kelpin
