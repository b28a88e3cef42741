#pragma once

#include <string>

namespace kelpin {

// Finds a name built in upper case on a case-sensitive file system. Both '\'
// and '/' separate directories; each component matches its directory's entry
// exactly if one does, otherwise the first entry, in byte order, that equals
// it without regard to case. A final component that does not exist is kept as
// given. A missing directory on the way throws FileError.
std::string resolvePath(const std::string& name);

}  // namespace kelpin
