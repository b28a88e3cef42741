#pragma once

#include <string>

namespace kelpin {

// `kelpin --tags NAME`: writes the tagged lines of the list NAME (as typed
// at the prompt) to standard output, headings included and the header line
// not, one a line and LF-ended, each byte as its glyph in the locale's
// encoding, as the screen shows it. The tag file is the one the screens
// would use; a missing one throws FileError. Gives the exit status.
int writeTaggedLines(const std::string& listName);

}  // namespace kelpin
