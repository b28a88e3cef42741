#pragma once

#include <string>

namespace kelpin {

// Finds a name built in upper case on a case-sensitive file system. Both '\'
// and '/' separate directories; each component matches its directory's entry
// exactly if one does, otherwise the first entry, in byte order, of those
// that match best (files/entry_name.h: a letter beyond ASCII, a byte of the code
// page in use in the name, also matches that letter in an entry's UTF-8 name). A
// final component that does not exist is made under the name as built, in
// UTF-8 where the locale is UTF-8. A missing directory on the way throws
// FileError.
std::string resolvePath(const std::string& name);

}  // namespace kelpin
