#pragma once

#include <string>

#include "files/posix_io.h"

// The tag file is kept beside the list, in a folder others may write in, so
// it must be the one file its name names: never a symbolic link, a second
// name of another file (a hard link) or a device.
namespace kelpin {

// Paths are taken relative to folder, a folder's descriptor or AT_FDCWD.
//
// Opens path for appending (and reading), making an empty file when none is there. Refuses
// a symbolic link, dangling or not, without touching its target, a file with
// more than one hard link, and anything but a regular file, which is refused
// before it is opened.
// A file made is given mode (narrowed by the umask).
UniqueFd openAppendTarget(int folder, const std::string& path, const std::string& name, mode_t mode = 0666);

// Whether path names the open file now: false once that file was removed,
// renamed or replaced. Throws FileError when path names it but it has since
// been given another name.
bool namesOpenFile(int folder, const std::string& path, int fd, const std::string& name);

}  // namespace kelpin
